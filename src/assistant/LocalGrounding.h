#pragma once

#include <QString>

#include "assistant/LocalRecipe.h"

namespace lumivane {

// Holds a recipe made from the model's answer against the request's own words: a length, pace, look,
// music or frame setting stays only when the request has a word for it (music "off" also needs a
// negation), and `cannotDo` keeps only the items that the request talks about and the kept settings do
// not cover. Every other field is copied. Pure; any thread.
LocalRecipe groundRecipe(LocalRecipe recipe, const QString& request);

}  // namespace lumivane
