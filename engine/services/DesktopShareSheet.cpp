/*
 * Finds the already rendered image in the documents folder and logs its path with the address and
 * message; nothing is copied or sent, so the image must be saved before share is called.
 */
#include "engine/services/DesktopShareSheet.h"

#include "engine/core/Log.h"
#include "engine/storage/DocumentsFolder.h"

namespace qv {

DesktopShareSheet::DesktopShareSheet(const DocumentsFolder& folder) : folder_(folder) {}

void DesktopShareSheet::share(const ShareItems& items) {
  auto path = folder_.pathFor(items.imageFile);
  if (!path) return;  // an unsafe name was logged by the folder
  if (!folder_.exists(items.imageFile)) {
    folder_.log().write("Share: no image at " + path->string());
    return;
  }
  folder_.log().write("Share: image saved at " + path->string() + " with " + items.address +
                      " \"" + items.message + "\"");
}

}  // namespace qv
