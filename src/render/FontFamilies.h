#pragma once

#include <QString>
#include <QStringList>

namespace lumivane {

// Font families as a person and an agent name them. Where two foundries make a family, the font
// database lists it once per foundry with the foundry in brackets ("URW Gothic [urw]", "URW Gothic
// [UKWN]"); a family is named without that tag, and a font of that name draws either.
//
// Thread contract: any thread (the installed list reads the application's font database, which
// guards itself).

// The family name without a trailing foundry tag ("URW Gothic [urw]" -> "URW Gothic").
QString untaggedFamily(const QString& family);
// The families of a list by their untagged names, once each, in the order they first appear.
QStringList familyNames(const QStringList& families);
// The installed families so named.
QStringList installedFontFamilies();

}  // namespace lumivane
