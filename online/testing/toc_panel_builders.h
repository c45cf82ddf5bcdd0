// Builders of catalogue entries as the item panels show them: a decodable
// picture of a given size, rich text of a given number of paragraphs, and
// actions of either control type.
#pragma once

#include <string>

#include "online/catalogue.h"

namespace online::testing {

// A PNG of the size as the entry's picture, with its class and size.
void SetPicture(TXTocItem& entry, int width, int height);
// "{\rtf1 Paragraph 1\par ... Paragraph N}".
std::string RtfParagraphs(int count);
// An entry of the group with an English caption, and with RTF when given.
TXTocItem* AddEntry(TXTocCollection& catalogue, const std::string& name, const std::string& group,
                    double date, const std::string& rtf = {});
// An action with an English caption (and argument); control type 1 is a check box.
TXTocActionItem* AddAction(TXTocItem& entry, const std::string& name, const std::string& caption,
                           TXHitType hit = xhtCustom, int control_type = 0,
                           const std::string& argument = {});
// A "group" entry: a group of that name, caption and date.
void AddGroupEntry(TXTocCollection& catalogue, const std::string& name, const std::string& caption,
                   double date);

}  // namespace online::testing
