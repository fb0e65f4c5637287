// The window's reading of the suggested terms: every text of a GBK reply
// that stands between the service's markers ["  and  ",". Window events are
// dispatched while the terms are cut out (see text/between.h).
#pragma once

#include "text/text.h"

// Empties `terms` and fills it with the trimmed, non-empty terms of `reply`;
// returns how many.
int SuggestedTerms(const Text& reply, TextList& terms);
