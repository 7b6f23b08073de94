#pragma once
// Sharing on the desktop: there is no share sheet, so the image stays where it was rendered in
// the documents folder and the log says where, with the address and text that would go with it.

#include "engine/services/ShareSheet.h"

namespace qv {

class DocumentsFolder;

class DesktopShareSheet final : public ShareSheet {
 public:
  explicit DesktopShareSheet(const DocumentsFolder& folder);  // not owned; must outlive this
  void share(const ShareItems& items) override;

 private:
  const DocumentsFolder& folder_;
};

}  // namespace qv
