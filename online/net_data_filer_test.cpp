/*
 * Runs hand-made reply bodies through a new filer each and compares the flag, the fields and the
 * registered error with a table. A second test feeds odd characters to the radix decoding and asks
 * only that the reply still succeeds.
 */
#include "online/net_data_filer.h"

#include <gtest/gtest.h>

#include "core/error_registry.h"
#include "core/string_utils.h"
#include "online/testing/catalogue_builders.h"

namespace {

using online::testing::Reply;

struct Outcome {
  bool ok;
  int code;
  int format;
  std::string data;
  int error;
};

// Clears the registered error first, because code 1 sets none and an earlier case's error would
// show through. The buffer must be empty afterwards whatever the outcome.
Outcome Parse(const std::string& body) {
  XCore::Errors::ClearError();
  TXNetDataFiler f;
  XCore::Strings::WriteStreamBytes(f.Reply(), body);
  const bool ok = f.ParseReply();
  EXPECT_EQ(f.Reply().Size(), 0);
  return {ok, f.Code, f.Format, f.Data, XCore::Errors::GetErrorCode()};
}

TEST(ParseReply, JudgesTheStatusBlockAndKeepsTheDataWhole) {
  struct Case {
    std::string body;
    Outcome want;
  };
  // An opened status block, for cases that need a raw code text or an unclosed data block.
  const std::string s = "<cgi_status><code>";
  // Each outcome lists ok, code, format, data and error. In the joined replies the status comes
  // from the first block, while the data runs on to the last closing tag and so takes in the
  // second status block.
  const Case cases[] = {
      {Reply(1, 0, ""), {true, 1, 0, "", 0}},
      {Reply(1, 0, "a</cgi_data>b"), {true, 1, 0, "a</cgi_data>b", 0}},  // up to the last close
      {Reply(1, 5, "x"), {true, 1, 2, "x", 0}},                          // unknown format: plain
      {Reply(1, 1, online::testing::RadixText25("Grüße\r\n")), {true, 1, 1, "Grüße\r\n", 0}},
      {Reply(2, 0, "x"), {true, 2, 0, "", -1}},
      {Reply(3, 0, "x"), {false, 3, 0, "", 1003}},
      {Reply(7, 0, "x"), {false, 0, 0, "", 44}},
      {Reply(-1, 0, "x"), {false, 0, 0, "", 44}},
      {s + "99999999999999999999</code></cgi_status>", {false, 0, 0, "", 44}},
      {s + "1x</code></cgi_status>", {false, 0, 0, "", 44}},
      {"<cgi_data>x</cgi_data>", {false, 0, 0, "", 44}},  // no status block
      {s + "1</code></cgi_status><cgi_data>unclosed", {true, 1, 0, "", 0}},
      {Reply(1, 0, "first") + Reply(3, 0, "second"),
       {true, 1, 0,
        "first</cgi_data><cgi_status><code>3</code><format>0</format></cgi_status><cgi_data>second",
        0}},
      {"", {false, 0, 0, "", 44}},
  };
  for (const auto& c : cases) {
    const Outcome o = Parse(c.body);
    EXPECT_EQ(o.ok, c.want.ok) << c.body;
    EXPECT_EQ(o.code, c.want.code) << c.body;
    EXPECT_EQ(o.format, c.want.format) << c.body;
    EXPECT_EQ(o.data, c.want.data) << c.body;
    EXPECT_EQ(o.error, c.want.error) << c.body;
  }
}

TEST(ParseReply, RadixTextOutsideTheAlphabetDecodesWithoutFailing) {
  for (const std::string junk : {"zz!!", "\xff\xfe", "A", "~~~~~~~~", "\b\r\n 0A"}) {
    // Format 1 sends the text through the decoder; what it decodes to is left open.
    const Outcome o = Parse(Reply(1, 1, junk));
    EXPECT_TRUE(o.ok) << junk;
    EXPECT_EQ(o.code, 1);
  }
}

}  // namespace
