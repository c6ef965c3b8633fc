#pragma once

#include <QFont>
#include <QString>

// The layout's faces at their character height in pixels. Where Tahoma, Arial or Verdana
// is missing, a sans-serif face of close metrics takes its place at the same height.
enum class Face { Tahoma, Arial, Verdana, SystemDefault };

QFont pixelFont(Face face, int pixelHeight, bool bold = false, bool underline = false);
