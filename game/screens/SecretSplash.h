#pragma once
// `newMulpable`: the secret splash. "A SECRET MULPABLE IS REVEALED!!" over a darkened screen,
// played by the character select before it reveals a secret character. The backdrop fades in
// over 1000 ms; the message pops in at 1000 ms and goes at 3000 ms, when the completion
// callback runs; the backdrop fades out over the next second and the splash removes itself.

#include <functional>
#include <memory>

namespace qv {
class DisplayObject;
class Group;
class RectShape;
}  // namespace qv

namespace quorvel {

struct App;

class SecretSplash : public std::enable_shared_from_this<SecretSplash> {
 public:
  static constexpr double kFadeMs = 1000;
  static constexpr double kShowMs = 1000;
  static constexpr double kDoneMs = 3000;
  static constexpr double kBackdropAlpha = 0.85;
  // The message inside its 290 x 130 frame: the room its ribbon leaves clear.
  static constexpr double kTextSize = 25, kTextMinSize = 14;
  static constexpr double kTextRoomW = 240, kTextRoomH = 84;

  // Shows the splash on top of `parent` (not owned) and registers it as "newMulpable". done
  // runs once, at 3000 ms, unless the splash's group is gone by then.
  static std::shared_ptr<SecretSplash> create(App& app, qv::Group& parent, std::function<void()> done);
  // Does nothing: the splash ends by itself.
  void destroy() {}

  const std::shared_ptr<qv::Group>& group() const { return group_; }
  const std::shared_ptr<qv::Group>& message() const { return message_; }
  const std::shared_ptr<qv::RectShape>& backdrop() const { return backdrop_; }

  // Use create(); public only for std::make_shared.
  explicit SecretSplash(App& app) : app_(app) {}

 private:
  void build(qv::Group& parent, std::function<void()> done);

  App& app_;
  std::shared_ptr<qv::Group> group_, message_;
  std::shared_ptr<qv::RectShape> backdrop_;
};

}  // namespace quorvel
