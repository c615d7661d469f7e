#pragma once

#include <QCursor>

namespace lumivane {

// The pointer the timeline shows while the Cut tool is chosen: white scissors (the "scissors" symbol at 15
// points, semibold) with a soft dark halo, 24 × 24 points, its hot spot at the centre. Drawn once, on first
// use, and kept for the life of the program.
//
// Thread contract: main thread only.
const QCursor& cutCursor();

}  // namespace lumivane
