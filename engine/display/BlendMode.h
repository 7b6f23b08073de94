#pragma once

namespace qv {

// Normal: alpha blending. Add: the colour is added to what lies below (flashes, glows).
enum class BlendMode { Normal, Add };

}  // namespace qv
