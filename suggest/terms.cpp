/*
 * Hands the reply and the service's two term markers to AllTextsBetween.
 */
#include "suggest/terms.h"

#include "suggest/service.h"
#include "text/between.h"

int SuggestedTerms(const Text& reply, TextList& terms) {
  return AllTextsBetween(reply, kTermLeftMarker, kTermRightMarker, terms);
}
