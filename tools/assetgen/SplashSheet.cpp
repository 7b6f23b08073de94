#include "tools/assetgen/Sheets.h"
namespace assetgen::sheets {
SheetSpec splashSheet() { return {}; }
}
