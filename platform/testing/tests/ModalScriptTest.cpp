#include <gtest/gtest.h>
#include <windows.h>

#include "qt/ModalScript.h"

namespace {

qw::ModalRequest Request(qw::ModalKind kind, const std::wstring& text = L"") {
  qw::ModalRequest request;
  request.kind = kind;
  request.text = text;
  return request;
}

TEST(ModalScriptTest, EachKindTakesTheFirstAnswerQueuedForIt) {
  qt::ModalScript script;
  script.AnswerFolderDialog(L"/data/out");
  script.AnswerFileDialog(std::vector<std::wstring>{L"a.txt", L"b.txt"});
  script.AnswerColorDialog(RGB(1, 2, 3));
  script.AnswerPrintDialog(L"/tmp/print.pdf");

  const auto colour = qw::TakeModalAnswer(Request(qw::ModalKind::ColorDialog));
  ASSERT_TRUE(colour);
  EXPECT_EQ(colour->color, RGB(1, 2, 3));
  const auto file = qw::TakeModalAnswer(Request(qw::ModalKind::FileDialog));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->paths, (std::vector<std::wstring>{L"a.txt", L"b.txt"}));
  const auto print = qw::TakeModalAnswer(Request(qw::ModalKind::PrintDialog));
  ASSERT_TRUE(print);
  EXPECT_EQ(print->paths, std::vector<std::wstring>{L"/tmp/print.pdf"});
  const auto folder = qw::TakeModalAnswer(Request(qw::ModalKind::FolderDialog));
  ASSERT_TRUE(folder);
  EXPECT_FALSE(folder->cancel);
  EXPECT_EQ(folder->paths, std::vector<std::wstring>{L"/data/out"});
  EXPECT_EQ(script.Pending(), 0u);
}

TEST(ModalScriptTest, UnansweredChoicesRunAndAreStillRecorded) {
  qt::ModalScript script;
  script.AnswerMessageBox(IDYES);
  EXPECT_FALSE(qw::TakeModalAnswer(Request(qw::ModalKind::FileDialog, L"open")));
  const auto box = qw::TakeModalAnswer(Request(qw::ModalKind::MessageBox, L"Delete?"));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->result, IDYES);
  const auto shown = script.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, qw::ModalKind::FileDialog);
  EXPECT_EQ(shown[1].text, L"Delete?");
}

TEST(ModalScriptTest, CancelAnswersWhicheverChoiceOpensNext) {
  qt::ModalScript script;
  script.CancelNext();
  script.AnswerMenu(40);
  const auto first = qw::TakeModalAnswer(Request(qw::ModalKind::Menu));
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->cancel);
  const auto second = qw::TakeModalAnswer(Request(qw::ModalKind::Menu));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->result, 40);
}

TEST(ModalScriptTest, AnswersEndWithTheScript) {
  {
    qt::ModalScript script;
    script.AnswerMessageBox(IDOK);
  }
  EXPECT_FALSE(qw::TakeModalAnswer(Request(qw::ModalKind::MessageBox)));
}

}  // namespace
