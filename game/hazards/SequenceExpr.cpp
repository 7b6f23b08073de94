/*
 * Evaluates a short arithmetic text in one pass, computing values while it parses and building no
 * tree. Each grammar level is a method that calls the next tighter one, and a parenthesis leads
 * from atom back to sum. They share the read position and the first error; once an error is set
 * the loops end, and run drops the number.
 */
#include "game/hazards/SequenceExpr.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace quorvel {

namespace {

// Recursive descent over:  sum := product (('+'|'-') product)*
//                          product := unary (('*'|'/') unary)*
//                          unary := '-' unary | '+' unary | atom
//                          atom := number | name | '(' sum ')'
class Parser {
 public:
  Parser(std::string_view text, const ExprGeometry& g) : text_(text), g_(g) {}

  ExprResult run() {
    ExprResult r;
    if (text_.size() > kMaxExpressionLength) {
      r.error = "longer than " + std::to_string(kMaxExpressionLength) + " characters";
      return r;
    }
    skipSpace();
    if (pos_ == text_.size()) {
      r.error = "empty";
      return r;
    }
    double v = sum(0);
    skipSpace();
    // Text left over after a full expression is refused, so "2W" fails at the W instead of meaning
    // 2 * W.
    if (error_.empty() && pos_ != text_.size()) fail("unexpected '" + std::string(1, text_[pos_]) + "'");
    if (error_.empty() && !std::isfinite(v)) fail("the result is not a finite number");
    if (!error_.empty()) {
      r.error = error_;
      return r;
    }
    r.value = v;
    return r;
  }

 private:
  // Only the first fault is kept, since later ones are mostly its consequences. Positions are
  // counted from 1.
  void fail(const std::string& what) {
    if (error_.empty()) error_ = what + " at " + std::to_string(pos_ + 1);
  }
  void skipSpace() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  bool eat(char c) {
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  double sum(int depth) {
    // Working from left to right makes "10 - 4 - 3" give 3, not 9.
    double v = product(depth);
    while (error_.empty()) {
      if (eat('+')) v += product(depth);
      else if (eat('-')) v -= product(depth);
      else break;
    }
    return v;
  }

  double product(int depth) {
    double v = unary(depth);
    while (error_.empty()) {
      if (eat('*')) {
        v *= unary(depth);
      } else if (eat('/')) {
        double d = unary(depth);
        if (error_.empty() && d == 0) {
          fail("division by zero");
          return 0;
        }
        v /= d;
      } else {
        break;
      }
    }
    return v;
  }

  double unary(int depth) {
    // Signs and parentheses each add a level, so this one test bounds the recursion: 16 nested
    // parentheses pass and 17 fail.
    if (depth > kMaxExpressionDepth) {
      fail("nested deeper than " + std::to_string(kMaxExpressionDepth));
      return 0;
    }
    if (eat('-')) return -unary(depth + 1);
    if (eat('+')) return unary(depth + 1);
    return atom(depth);
  }

  double atom(int depth) {
    skipSpace();
    if (pos_ >= text_.size()) {
      fail("a value is missing");
      return 0;
    }
    char c = text_[pos_];
    if (c == '(') {
      ++pos_;
      double v = sum(depth + 1);
      if (error_.empty() && !eat(')')) fail("')' is missing");
      return v;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return number();
    if (std::isalpha(static_cast<unsigned char>(c))) return name();
    fail("unexpected '" + std::string(1, c) + "'");
    return 0;
  }

  // Accepts "5." and ".5" but no exponent. In "1.2.3" the number ends before the second dot, which
  // run then refuses as unexpected.
  double number() {
    std::size_t start = pos_;
    bool digits = false, dot = false;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (std::isdigit(static_cast<unsigned char>(c))) digits = true;
      else if (c == '.' && !dot) dot = true;
      else break;
      ++pos_;
    }
    if (!digits) {
      pos_ = start;
      fail("a number has no digits");
      return 0;
    }
    return std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr);
  }

  double name() {
    std::size_t start = pos_;
    // Dots belong to a name so that "C.x" is read whole; "W2" is likewise one unknown name, not W
    // followed by 2.
    while (pos_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.'))
      ++pos_;
    std::string_view n = text_.substr(start, pos_ - start);
    if (n == "W") return g_.W;
    if (n == "H") return g_.H;
    if (n == "C.x") return g_.Cx;
    if (n == "C.y") return g_.Cy;
    // Goes back so that the error points at the start of the name.
    pos_ = start;
    fail("unknown name '" + std::string(n) + "'");
    return 0;
  }

  std::string_view text_;
  const ExprGeometry& g_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace

ExprResult evaluateExpression(std::string_view text, const ExprGeometry& geometry) {
  return Parser(text, geometry).run();
}

}  // namespace quorvel
