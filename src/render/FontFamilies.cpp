/*
 * Strips bracketed foundry tags from font family names, then merges the names that become equal.
 */
#include "render/FontFamilies.h"

#include <QFontDatabase>
#include <QSet>

namespace lumivane {

QString untaggedFamily(const QString& family) {
    const QString name = family.trimmed();
    if (!name.endsWith(QLatin1Char(']'))) return name;
    // Only the last bracket group goes: "A [b] [c]" becomes "A [b]". A name that is nothing but a
    // bracket group has no " [" and stays whole.
    const qsizetype open = name.lastIndexOf(QLatin1String(" ["));
    if (open <= 0) return name;
    return name.left(open).trimmed();
}

QStringList familyNames(const QStringList& families) {
    QStringList names;
    QSet<QString> seen;
    for (const QString& family : families) {
        const QString name = untaggedFamily(family);
        if (name.isEmpty() || seen.contains(name)) continue;
        seen.insert(name);
        names.push_back(name);
    }
    return names;
}

QStringList installedFontFamilies() { return familyNames(QFontDatabase::families()); }

}  // namespace lumivane
