#pragma once
// The platform's share sheet: an image file from the documents folder, an address and a text,
// offered in that order. The outcome of the sheet is not observed.

#include <string>

namespace qv {

struct ShareItems {
  std::string imageFile;  // a plain file name in the documents folder, already written
  std::string address;    // the store page
  std::string message;
};

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual void share(const ShareItems& items) = 0;
};

}  // namespace qv
