// The dark theme's colours: chosen for contrast on a dark field, the cells'
// own colours (white, black, the eleven of the "Solution" run, those a person
// chose) mapped to dark counterparts that stay apart from one another. The
// cells keep their colours; only what is drawn changes.
#pragma once

#include <QColor>

#include "CellEdit.h"

namespace dark_theme {

inline constexpr QRgb kCell = 0xFF1E1F22;      // an unpainted cell
inline constexpr QRgb kText = 0xFFE8E8E8;      // black symbols
inline constexpr QRgb kField = 0xFF2B2D31;     // the picture's field
inline constexpr QRgb kLines = 0xFFE05050;     // its lines
inline constexpr QRgb kClient = 0xFF3A3C40;    // the window's surface
inline constexpr QRgb kComplete = 0xFF2F5A2F;  // a complete symbol in the counts

// The colour drawn for a cell's background and for its symbol.
QColor Background(const QColor& colour);
QColor Symbol(const QColor& colour);
qtlayer::CellLook CellLookDark();

}  // namespace dark_theme
