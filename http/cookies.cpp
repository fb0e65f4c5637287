#include "http/cookies.h"

#include <string_view>
#include <unordered_set>

#include "text/between.h"
#include "text/find.h"

namespace {

constexpr std::string_view kSetCookie = "Set-Cookie";
constexpr std::string_view kSetCookieColon = "Set-Cookie:";
constexpr std::string_view kDeleted = "=deleted";
constexpr std::string_view kItemSeparator = "; ";

// Appends in place: building the result by concatenation would copy it
// once per item, which makes a reply with thousands of cookies quadratic.
void AppendWithSeparator(Text& text, std::string_view item,
                         std::string_view separator) {
  text.append(item).append(separator);
}

// Drops the trailing separator that CollectSetCookies and MergeCookies leave
// after the last item (they put one after every item); a text that never
// received an item stays empty.
Text WithoutLastSeparator(const Text& text, std::string_view separator) {
  return TextLeft(text, TextLength(text) - TextLength(separator));
}

}  // namespace

Text CollectSetCookies(Text& responseHeaders) {
  responseHeaders = ReplaceSubtext(responseHeaders, kSetCookie, kSetCookie,
                                   /*caseSensitive=*/false);
  Text result;
  // Items and separators take no more bytes than the lines and line breaks.
  result.reserve(responseHeaders.size() + kItemSeparator.size());
  for (const Text& line : SplitText(responseHeaders, "\r\n")) {
    if (FindText(line, kSetCookie) == -1) continue;
    Text item;
    if (FindText(line, ";") == -1) {
      item = TrimBothEnds(ReplaceSubtext(line, kSetCookieColon, "",
                                         /*caseSensitive=*/false));
    } else {
      item = TrimBothEnds(TextBetween(line, kSetCookieColon, ";"));
    }
    AppendWithSeparator(result, item, kItemSeparator);
  }
  return WithoutLastSeparator(result, kItemSeparator);
}

Text MergeCookies(Text& cookies, Text& received) {
  cookies = RemoveAllSpaces(cookies);
  received = RemoveAllSpaces(received);
  const TextList oldItems = SplitText(cookies, ";");
  TextList items = SplitText(received, ";");
  // The names of `items`, kept beside it so that each old item costs one
  // lookup instead of a walk of the list; the set compares names byte for
  // byte, as HasCookieName does. `items` grows while the old items are
  // tested, so an old item whose name an earlier old item already brought
  // in is dropped as well.
  std::unordered_set<Text> names;
  names.reserve(items.size() + oldItems.size());
  items.reserve(items.size() + oldItems.size());
  for (const Text& item : items) names.insert(CookieName(item));
  for (const Text& old : oldItems) {
    if (names.insert(CookieName(old)).second) AppendItem(items, old);
  }
  Text merged;
  merged.reserve(cookies.size() + received.size() +
                 kItemSeparator.size() * items.size());
  for (const Text& item : items) {
    if (CompareText(TextRight(item, TextLength(kDeleted)), kDeleted) == 0) {
      continue;
    }
    AppendWithSeparator(merged, item, kItemSeparator);
  }
  cookies = RemoveDuplicateItems(WithoutLastSeparator(merged, kItemSeparator),
                                 kItemSeparator);
  return cookies;
}

Text CookieName(std::string_view item) {
  const int equals = FindText(item, "=");
  if (equals == -1) return TrimBothEnds(item);
  return TrimBothEnds(TextLeft(item, equals - 1));
}

bool HasCookieName(const TextList& list, std::string_view name) {
  for (const Text& item : list) {
    if (CompareText(CookieName(item), name) == 0) return true;
  }
  return false;
}

Text RemoveDuplicateItems(std::string_view text, std::string_view separator) {
  // Views into `pieces`, which outlives the set and does not change.
  const TextList pieces = SplitText(text, separator);
  std::unordered_set<std::string_view> seen;
  seen.reserve(pieces.size());
  Text result;
  result.reserve(text.size() + separator.size());
  for (const Text& piece : pieces) {
    if (seen.insert(piece).second) {
      AppendWithSeparator(result, piece, separator);
    }
  }
  return WithoutLastSeparator(result, separator);
}

int ItemIndex(const TextList& list, std::string_view text) {
  for (int i = 0; i < ItemCount(list); ++i) {
    if (CompareText(list[i], text) == 0) return i + 1;
  }
  return -1;
}
