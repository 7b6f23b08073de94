#pragma once
// Positions in the sequence records may be written as small expressions of the screen's
// geometry ("W - 50", "C.x + 100", "-H", "(H - 200) / 2"), evaluated once when the records are
// loaded. The parser knows numbers, + - * / ( ) and the names W, H, C.x, C.y: nothing else,
// so a downloaded record can never run anything.

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// The geometry an expression is evaluated with, in content units.
struct ExprGeometry {
  double W = 320, H = 480;
  double Cx = 160, Cy = 240;
};

struct ExprResult {
  std::optional<double> value;  // absent on an error
  std::string error;            // what is wrong and where ("unknown name 'Q' at 3")
};

// Evaluates text with the usual precedence (* and / before + and -, unary minus, parentheses).
// Refuses anything else, a division by zero, a result that is not finite, text longer than
// kMaxLength characters and nesting deeper than kMaxDepth.
ExprResult evaluateExpression(std::string_view text, const ExprGeometry& geometry);

inline constexpr std::size_t kMaxExpressionLength = 200;
inline constexpr int kMaxExpressionDepth = 16;

}  // namespace quorvel
