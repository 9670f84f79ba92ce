/*
 * Turns a cell's light-theme colours into the ones drawn in the dark theme. Backgrounds go through
 * fixed matches first and a general darkening last, while symbols are brightened instead.
 * CellLookDark bundles both mappings with fixed edge and text colours.
 */
#include "DarkTheme.h"

#include <QApplication>
#include <QPalette>

#include "solver.h"

namespace dark_theme {

namespace {

// The run's eleven colours and their dark counterparts: the same hues, dark
// enough for light symbols, each far from the others.
struct Pair {
  // Holds no alpha byte, unlike the dark colour beside it.
  mosalix::Rgb light;
  QRgb dark;
};
constexpr Pair kRun[] = {
    {mosalix::palette::kMainNoCandidate, 0xFF2850E0},   {mosalix::palette::kOneCandidate, 0xFF3E5E3E},
    {mosalix::palette::kTwoCandidates, 0xFF7A4A1A},     {mosalix::palette::kThreeCandidates, 0xFF74303C},
    {mosalix::palette::kMainPlaced, 0xFF006C6C},        {mosalix::palette::kRowNoCandidate, 0xFF4A5A00},
    {mosalix::palette::kRowPlaced, 0xFF8A7C00},         {mosalix::palette::kColumnNoCandidate, 0xFF0A5A0A},
    {mosalix::palette::kColumnPlaced, 0xFF2A8A2A},      {mosalix::palette::kBoxNoCandidate, 0xFF6A1A6A},
    {mosalix::palette::kBoxPlaced, 0xFF2A4A70},
};

}  // namespace

QColor Background(const QColor& colour) {
  // The palette's base colour may differ from white, so both count as unpainted.
  if (colour == QApplication::palette().color(QPalette::Base) || colour.rgb() == 0xFFFFFFFF)
    return QColor::fromRgba(kCell);
  // QColor::rgb() sets the top byte to 0xFF; it must go before comparing with the table.
  const mosalix::Rgb rgb = colour.rgb() & 0xFFFFFF;
  for (const Pair& pair : kRun)
    if (pair.light == rgb) return QColor::fromRgba(pair.dark);
  // A colour a person chose: its hue kept, darkened.
  QColor dark = colour.toHsv();
  // Saturation 230 is capped at 255 and value 255 falls to 110; a value already below 110 stays.
  dark.setHsv(dark.hsvHue(), std::min(255, dark.hsvSaturation() + 40), std::min(dark.value(), 110));
  return dark;
}

QColor Symbol(const QColor& colour) {
  if (colour.rgb() == 0xFF000000) return QColor::fromRgba(kText);
  QColor light = colour.toHsv();
  // Full value with a third less saturation: 255 becomes 170, and a grey turns white.
  light.setHsv(light.hsvHue(), light.hsvSaturation() * 2 / 3, 255);
  return light;
}

qtlayer::CellLook CellLookDark() {
  qtlayer::CellLook look;
  look.background = Background;
  look.symbol = Symbol;
  look.edgeDark = QColor(0x15, 0x15, 0x17);
  look.edgeShadow = QColor(0x08, 0x08, 0x0A);
  look.edgeLight = QColor(0x5A, 0x5C, 0x60);
  look.edgeMidlight = QColor(0x44, 0x46, 0x4A);
  look.candidates = 0xFFA8A8A8;
  look.notes = 0xFF7FB2FF;
  look.single = 0xFF50D050;
  return look;
}

}  // namespace dark_theme
