#pragma once

namespace lumivane {

// The program's icon: the image resource "AppIcon" (data/icons/AppIcon.png, 256 × 256, built into the
// program) becomes the application's window icon, so that windows, the About panel and the Claude
// extension's "icon.png" show it. Called once the application object exists, in every mode, the
// self-checks included. Returns false, and leaves the icon as it was, when the resource is not there.
// Main thread.
bool applyAppIcon();

}  // namespace lumivane
