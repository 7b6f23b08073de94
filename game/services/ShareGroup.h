#pragma once
// `shareGroup`: shares a picture. It renders a display group, as it looks at that moment, to an
// image file in the documents folder (the name's extension picks the format; an earlier file
// of that name is replaced) and hands the file, the game's store page and a message to the
// platform's share sheet. In the simulator nothing opens. The outcome of the sheet is never
// observed: a cancelled or failed share changes nothing in the game. A long-lived App member.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qv {
class DisplayObject;
}

namespace quorvel {

struct App;

struct ShareRequest {
  std::string filename;                        // plain file name in the documents folder
  std::shared_ptr<qv::DisplayObject> group;    // what to render; not owned beyond the call
  std::string message;                         // the text to post
};

class ShareGroup {
 public:
  // A group larger than this many screens across or down is shared as the screen as drawn.
  static constexpr double kMaxScreens = 2;

  // The app is not owned and outlives this module.
  explicit ShareGroup(App& app) : app_(app) {}
  ShareGroup(const ShareGroup&) = delete;
  ShareGroup& operator=(const ShareGroup&) = delete;

  // Renders, then opens the share sheet. True when the image was written and handed on
  // (false for a missing group, an unsafe file name or a failed render, each logged).
  bool share(const ShareRequest& request);

  // What was written this session, in order (for tests and the runner's state).
  struct Written {
    std::string filename;
    std::string groupName;  // the rendered group's name ("captureGroup", "masterGroup" ...)
  };
  const std::vector<Written>& written() const { return written_; }
  nlohmann::json state() const;

 private:
  std::shared_ptr<qv::DisplayObject> picture(qv::DisplayObject& group);

  App& app_;
  std::vector<Written> written_;
};

}  // namespace quorvel
