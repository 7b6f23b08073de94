// The geometry expressions of the sequence records: what they accept, what they refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/hazards/SequenceExpr.h"

namespace quorvel {
namespace {

const ExprGeometry kPhone{320, 568, 160, 284};

TEST(SequenceExpression, EvaluatesTheGeometryWithUsualPrecedence) {
  struct Case { const char* text; double value; };
  // Operators of equal rank group from the left: W - 10 - 5 is 305, where grouping from the right
  // would give 315, and W / 4 * 3 is 240, not 320 / 12.
  for (auto c : {Case{"42", 42}, Case{"2.5", 2.5}, Case{".5", 0.5}, Case{"W", 320}, Case{"-H", -568},
                 Case{"W - 50", 270}, Case{"W + 200", 520}, Case{"C.x + 100", 260},
                 Case{"C.y - 75", 209}, Case{"H - 200", 368}, Case{"W - 10 - 5", 305},
                 Case{"2 + 3 * 4", 14}, Case{"(2 + 3) * 4", 20}, Case{"W / 4 * 3", 240},
                 Case{"-(H - 100) / 2", -234}, Case{"- -5", 5}, Case{"+7", 7},
                 Case{"  C.x*2 ", 320}, Case{"((((1))))", 1}}) {
    ExprResult r = evaluateExpression(c.text, kPhone);
    // Stops the test on a refused text, since the next line dereferences the value.
    ASSERT_TRUE(r.value) << c.text << ": " << r.error;
    EXPECT_DOUBLE_EQ(*r.value, c.value) << c.text;
  }
}

TEST(SequenceExpression, RefusesAnythingElseWithThePlace) {
  struct Case { const char* text; const char* error; };
  // Places in the errors count from 1 and include spaces: in "W 50" the '5' is at 3.
  for (auto c : {Case{"", "empty"}, Case{"   ", "empty"}, Case{"W -", "a value is missing"},
                 Case{"Q + 1", "unknown name 'Q' at 1"}, Case{"C.z", "unknown name 'C.z'"},
                 Case{"w", "unknown name 'w'"}, Case{"_W", "unexpected '_' at 1"},
                 Case{"W 50", "unexpected '5' at 3"}, Case{"(W - 1", "')' is missing"},
                 Case{"W)", "unexpected ')'"}, Case{"1 / 0", "division by zero"},
                 Case{"W / (H - H)", "division by zero"}, Case{"2 ^ 3", "unexpected '^'"},
                 Case{"1.2.3", "unexpected '.'"}, Case{"os.exit()", "unknown name 'os.exit'"},
                 Case{"1e5", "unexpected 'e' at 2"}}) {
    ExprResult r = evaluateExpression(c.text, kPhone);
    EXPECT_FALSE(r.value) << c.text;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << " gave: " << r.error;
  }
}

TEST(SequenceExpression, BoundsLengthAndNesting) {
  std::string atLimit(kMaxExpressionLength, '1');
  EXPECT_TRUE(evaluateExpression(atLimit, kPhone).value);
  EXPECT_FALSE(evaluateExpression(atLimit + "1", kPhone).value);

  auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '(') + "1" +
           std::string(static_cast<std::size_t>(depth), ')');
  };
  EXPECT_TRUE(evaluateExpression(nested(kMaxExpressionDepth), kPhone).value);
  ExprResult deep = evaluateExpression(nested(kMaxExpressionDepth + 1), kPhone);
  EXPECT_FALSE(deep.value);
  // The extra pair also makes the text two characters longer, so the message is checked to show
  // that nesting was the reason.
  EXPECT_NE(deep.error.find("nested deeper"), std::string::npos) << deep.error;
  EXPECT_FALSE(evaluateExpression(std::string(5000, '-') + "1", kPhone).value) << "unary chains count too";
}

}  // namespace
}  // namespace quorvel
