// The catalogue the end-to-end tests, the screenshots and the benchmark
// show, made in code: two groups, an obsolete and a current "update", a news
// entry that can be hidden and a download entry with picture, rich text and
// actions.
#pragma once

#include <string>

#include "online/catalogue.h"

namespace online::testing {

// The download entry fetches `download_url` as "CardTool.sh" and offers to
// run it.
void FillTestCatalogue(TXTocCollection& catalogue, const std::string& download_url);
// The catalogue document (the service reply's data) of that catalogue.
std::string TestCatalogueDocument(const std::string& download_url);
// `count` news entries with picture, rich text and two actions each.
void FillManyEntries(TXTocCollection& catalogue, int count);

}  // namespace online::testing
