/*
 * Paints one menu row from a `MenuItem`, given the row's top edge. `draw` handles headers alone.
 * For other rows it draws the selection band when the row is selected, then fits the label into
 * the space between `text_x` and `text_right`, and for Action and Info rows fits the value text as
 * well. It then draws the kind's own part: a switch, a choice name with arrows, a slider track and
 * number, a key name or capture prompt, or right-aligned value text. Sizes come from the frame,
 * text heights and row height, and colours from the palette, with disabled rows greyed.
 */
#include "ui/menu_rows.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/menu_layout.h"
#include "video/overlay.h"

namespace {

// The widest value a slider row is expected to show; the track ends left of it.
constexpr const char* kSliderValueColumn = "00000";

}  // namespace

uint32_t MenuRowPainter::value_colour(bool selected, bool disabled) const {
  // A disabled row is greyed whether or not it is selected.
  if (disabled) return palette.label_disabled;
  return selected ? palette.value_selected : palette.value;
}

void MenuRowPainter::draw_band(float top) const {
  const float p = frame.pad;
  const float h = row_height;
  const RectF band{frame.panel.x + 0.5f * p, top + 0.06f * h, frame.panel.w - p, 0.88f * h};
  // The pulse swings `q` between 0.16 and 0.28, one cycle every π/2 seconds. The Theatre fill uses
  // 1.7 times that, about 0.27 to 0.48 of its alpha.
  const float q = 0.22f + 0.06f * float(std::sin(4.0 * time));
  if (palette.theatre) {
    overlay.round_rect(band, 0.2f * h, scale_alpha(0xFF7A66E0, 1.7f * q));
    overlay.round_rect_outline(band, 0.2f * h, std::max(1.0f, window_height / 600.0f), 0xCCF0C04A);
    // The marker star is limited by both the band height and the side padding, so it fits in
    // either.
    const float radius = std::min(0.3f * 0.88f * h, 0.3f * p);
    const float cx = band.x + 0.38f * p;
    const float cy = band.y + band.h / 2;
    overlay.star(cx, cy, radius, kMenuGold);
    overlay.star(cx, cy, 0.6f * radius, accent);
  } else {
    overlay.round_rect(band, 0.2f * h, scale_alpha(accent, q));
    // The Classic band gets a solid accent bar on its left edge, at least 3 pixels wide.
    const RectF bar{band.x, band.y + 0.18f * band.h, std::max(3.0f, window_height / 300.0f), 0.64f * band.h};
    overlay.round_rect(bar, 2, accent);
  }
}

void MenuRowPainter::draw_toggle(const MenuItem& item, float top, bool selected, bool disabled,
                                 float label_end) const {
  const float s = 0.62f * text.h1;
  const float r = frame.text_right;
  // The switch track is 1.9 times as wide as it is high, with its right edge at `text_right` and
  // centred vertically in the row.
  const RectF track{r - 1.9f * s, top + (row_height - s) / 2, 1.9f * s, s};
  // A toggle without a getter shows as off.
  const bool on = item.get_bool && item.get_bool();
  // An on switch in a disabled row uses the title colour at 40% alpha; an off switch always uses
  // `off_track`.
  const uint32_t track_colour = on ? scale_alpha(palette.title, disabled ? 0.4f : 1.0f) : palette.off_track;
  overlay.round_rect(track, s / 2, track_colour);
  if (palette.theatre && selected) {
    const float stroke = std::max(1.0f, window_height / 600.0f);
    const RectF around{track.x - stroke, track.y - stroke, track.w + 2 * stroke, track.h + 2 * stroke};
    overlay.round_rect_outline(around, s / 2 + stroke, stroke, 0xB2160E30);
  }
  const float knob = 0.76f * s;
  // The knob sits 0.12 of the track height in from the end that matches the state.
  const float knob_x = on ? track.x + track.w - 0.12f * s - knob : track.x + 0.12f * s;
  overlay.round_rect({knob_x, track.y + (s - knob) / 2, knob, knob}, knob / 2, palette.knob);

  const std::string value = item.value_string();
  // Most toggles have no value text; one such as "none found" is drawn left of the switch.
  if (value.empty()) return;
  const float edge = track.x - 0.7f * s;
  // The room runs from the label end plus a gap of `s` to 0.7 `s` left of the track.
  const float room = edge - (label_end + s);
  const float width = overlay.text_width(1, value);
  if (width <= 0) return;
  const float shrink = std::min(1.0f, room / width);
  // With text 200 wide, a room of 60 gives 0.3 and the text is skipped, while 100 gives 0.5 and it
  // is drawn at half size. A negative room is always skipped.
  if (shrink > 0.35f) {
    overlay.text(1, edge, top + (row_height - text.h1 * shrink) / 2, value, value_colour(selected, disabled),
                 kAlignRight, shrink);
  }
}

void MenuRowPainter::draw_slider(const MenuItem& item, float top, bool disabled) const {
  const float H = window_height;
  const float s = std::max(3.0f, H / 200.0f);
  const float r = frame.text_right;
  const float track_width = 0.22f * frame.panel.w;
  const float column = overlay.text_width(1, kSliderValueColumn);
  // The track ends a "00000" width before `text_right`, leaving room for the number that `draw`
  // right-aligns there.
  const RectF track{r - column - track_width, top + (row_height - s) / 2, track_width, s};
  // A slider without a getter is drawn at its minimum.
  const int32_t value = item.get_int ? item.get_int() : item.min;
  float fill = 0;
  if (item.max > item.min) {
    // For example, min 0, max 100 and value 25 give 0.25. Working in double keeps `max - min` from
    // overflowing int32. When max ≤ min, the fill stays 0.
    fill = float((double(value) - double(item.min)) / (double(item.max) - double(item.min)));
    fill = std::clamp(fill, 0.0f, 1.0f);
  }
  overlay.round_rect(track, s / 2, palette.off_track);
  const uint32_t fill_colour = disabled ? palette.label_disabled : palette.title;
  // At the minimum no fill is drawn, only the knob.
  if (fill > 0) overlay.round_rect({track.x, track.y, track.w * fill, s}, s / 2, fill_colour);
  const float knob = 2.8f * s;
  // The round knob, 2.8 track heights across, is centred on the end of the fill.
  const float cx = track.x + track.w * fill;
  const float cy = track.y + s / 2;
  overlay.round_rect({cx - knob / 2, cy - knob / 2, knob, knob}, knob / 2, palette.knob);
}

void MenuRowPainter::draw(const MenuItem& item, float top, bool selected) const {
  using Kind = MenuItem::Kind;
  const float p = frame.pad;
  const float h = row_height;
  if (item.kind == Kind::Header) {
    // Headers use text style 0 and are placed near the row bottom, with no band and no value.
    overlay.text(0, frame.text_x, top + h - 1.1f * text.h0, item.label, palette.header);
    return;
  }
  const bool disabled = item.disabled();
  const float text_top = top + (h - text.h1) / 2;
  if (selected) draw_band(top);

  const float label_x = frame.text_x + (selected ? 0.35f * p : 0.0f);
  const uint32_t label_colour =
      disabled ? palette.label_disabled : (selected ? palette.label_selected : palette.label);
  // Info rows without `value_text` start from the shared `info_scale`, so a run of such lines is
  // drawn at one size.
  const bool shared_scale = item.kind == Kind::Info && !item.value_text;
  float label_scale = shared_scale ? info_scale : 1.0f;
  const float r = frame.text_right;
  std::string label = item.label;
  const auto measure = [this](std::string_view part) { return overlay.text_width(1, part); };
  // Rows with text on the left only, or text on both sides (long file names,
  // achievement and credit lines) are cut with "…" rather than run past the
  // panel or into each other.
  const bool plain = item.kind == Kind::Action || item.kind == Kind::Info;
  // Only Action and Info rows show `value_string` here; other kinds draw their own value in the
  // switch below.
  std::string value = plain ? item.value_string() : std::string();
  float value_scale = 1.0f;
  const float total = r - label_x;
  const float gap = 0.6f * p;
  if (plain && !value.empty()) {
    const float label_width = overlay.text_width(1, label, label_scale);
    const float value_width = overlay.text_width(1, value);
    // For example, with total 600, gap 20, label 300 and value 400 the row overflows, so the value
    // is fitted to max(300, 280) = 300.
    if (label_width + gap + value_width > total) {
      // The value gets what the label leaves, but never less than half the row.
      const FittedLine fitted_value =
          fit_line(value, std::max(0.5f * total, total - label_width - gap), measure);
      value = fitted_value.text;
      value_scale = fitted_value.scale;
    }
  }
  // The label gets whatever the value, as fitted, and the gap leave; it gets the whole width when
  // there is no value.
  const float label_room = value.empty() ? total : total - overlay.text_width(1, value, value_scale) - gap;
  if (plain && overlay.text_width(1, label, label_scale) > label_room) {
    const FittedLine fitted = fit_line(label, std::max(0.0f, label_room), measure);
    label = fitted.text;
    // Taking the minimum keeps a fitted label from growing above the shared Info scale.
    label_scale = std::min(label_scale, fitted.scale);
  }
  // A shrunk line stays centred in its row rather than hanging from the top.
  const float label_top = top + (h - text.h1 * label_scale) / 2;
  overlay.text(1, label_x, label_top, label, label_colour, kAlignLeft, label_scale);
  // `label_end` is passed to the toggle so its value text stays clear of the label.
  const float label_end = label_x + overlay.text_width(1, label, label_scale);

  const uint32_t value_colour_now = value_colour(selected, disabled);
  switch (item.kind) {
    case Kind::Toggle:
      draw_toggle(item, top, selected, disabled, label_end);
      break;
    case Kind::Choice: {
      const int32_t index = item.get_int ? item.get_int() : -1;
      // A missing getter, or an index outside the choice list, draws no value.
      if (index < 0 || size_t(index) >= item.choices.size()) break;
      const std::string& name = item.choices[size_t(index)];
      // The arrows appear only on the selected row, hinting that left and right change it.
      overlay.text(1, r, text_top, selected ? "◀ " + name + "  ▶" : name, value_colour_now, kAlignRight);
      break;
    }
    case Kind::Slider: {
      draw_slider(item, top, disabled);
      const int32_t value = item.get_int ? item.get_int() : item.min;
      // A row's `format` function takes priority over the plain number.
      const std::string shown = item.format ? item.format(value) : std::to_string(value);
      overlay.text(1, r, text_top, shown, value_colour_now, kAlignRight);
      break;
    }
    case Kind::KeyBind:
      // While capturing, the prompt replaces the binding on the selected row; `pad_row` picks the
      // button wording over the key wording.
      if (selected && capturing) {
        overlay.text(1, r, text_top, item.pad_row ? "Press a button…" : "Press a key…", palette.title,
                     kAlignRight);
      } else {
        overlay.text(1, r, text_top, item.value_string(), value_colour_now, kAlignRight);
      }
      break;
    case Kind::Action:
    case Kind::Info:
      // The value is centred vertically at its own scale, which may be below 1 after fitting.
      overlay.text(1, r, top + (h - text.h1 * value_scale) / 2, value, value_colour_now, kAlignRight,
                   value_scale);
      break;
    case Kind::Header:
      break;
  }
}
