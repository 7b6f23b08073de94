#include "tools/assetgen/Sheets.h"
namespace assetgen::sheets {
SheetSpec ui02Sheet() { return {}; }
}
