#include "tools/assetgen/Sheets.h"
namespace assetgen::sheets {
SheetSpec gameSheet() { return {}; }
}
