/*
 * Adds button frames to a sheet in up and down pairs, and draws icons to put on them. The body
 * comes from buttonBody, whose returned offset moves the icon along with the pressed face.
 */
#include "tools/assetgen/Buttons.h"

#include <numbers>

namespace assetgen {

using namespace draw;

void addButton(SheetSpec& sheet, const std::string& name, int w, int h, ButtonFace face,
               Icon icon) {
  for (bool pressed : {false, true}) {
    // The lambda below copies face, so each of the two frames keeps its own pressed state.
    face.pressed = pressed;
    sheet.push_back({name + (pressed ? "Down" : "Up"), w, h, [=](cairo_t* cr) {
                       const double dy = buttonBody(cr, w, h, face);
                       // The face is centred 2 px above the frame's middle because of the 4 px
                       // lip: with h = 64 the icon sits at 30, or 34 when pressed.
                       if (icon) icon(cr, w / 2.0, (h - 4) / 2.0 + dy);
                     }});
  }
}

void iconCross(cairo_t* cr, double cx, double cy, double size) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, std::numbers::pi / 4);
  const double t = size * 0.32;
  cairo_move_to(cr, -t / 2, -size);
  cairo_line_to(cr, t / 2, -size);
  cairo_line_to(cr, t / 2, -t / 2);
  cairo_line_to(cr, size, -t / 2);
  cairo_line_to(cr, size, t / 2);
  cairo_line_to(cr, t / 2, t / 2);
  cairo_line_to(cr, t / 2, size);
  cairo_line_to(cr, -t / 2, size);
  cairo_line_to(cr, -t / 2, t / 2);
  cairo_line_to(cr, -size, t / 2);
  cairo_line_to(cr, -size, -t / 2);
  cairo_line_to(cr, -t / 2, -t / 2);
  cairo_close_path(cr);
  // The path survives the restore, since it is not part of Cairo's saved state.
  cairo_restore(cr);
  fillAndOutline(cr, kWhite, kInk, 2.5);
}

void iconTick(cairo_t* cr, double cx, double cy, double size, const Rgb& colour) {
  cairo_move_to(cr, cx - size, cy);
  cairo_line_to(cr, cx - size * 0.3, cy + size * 0.7);
  cairo_line_to(cr, cx + size, cy - size * 0.8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  setColour(cr, kInk);
  // The ink stroke is 5 px wider than the coloured one, which leaves a 2.5 px rim on each side.
  cairo_set_line_width(cr, size * 0.55 + 5);
  cairo_stroke_preserve(cr);
  setColour(cr, colour);
  cairo_set_line_width(cr, size * 0.55);
  cairo_stroke(cr);
}

}  // namespace assetgen
