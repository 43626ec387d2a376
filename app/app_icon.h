#pragma once

#include <QIcon>
#include <QImage>

namespace torvanel {

// Icon 128: a stepped shaft bent into its first mode shape, drawn pixel by pixel in the
// sixteen colours of the standard palette on a transparent background. `size` is 32 or 16.
QImage DrawIcon128(int size);

// The icon at both sizes, for windows, the about box and the window manager.
QIcon Icon128();

}  // namespace torvanel
