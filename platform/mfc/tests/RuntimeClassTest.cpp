#include <afxcmn.h>
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

class CBaseButton : public CButton {
  DECLARE_DYNAMIC(CBaseButton)
};
IMPLEMENT_DYNAMIC(CBaseButton, CButton)

class CDerivedButton : public CBaseButton {
  DECLARE_DYNCREATE(CDerivedButton)
};
IMPLEMENT_DYNCREATE(CDerivedButton, CBaseButton)

class CPlainEdit : public CEdit {};

TEST(RuntimeClass, IsKindOfWalksTheWholeBaseChain) {
  CDerivedButton derived;
  CBaseButton base;
  CPlainEdit edit;
  const struct {
    const CObject* object;
    CRuntimeClass* asked;
    bool kind;
  } cases[] = {
      {&derived, RUNTIME_CLASS(CDerivedButton), true}, {&derived, RUNTIME_CLASS(CBaseButton), true},
      {&derived, RUNTIME_CLASS(CButton), true},        {&derived, RUNTIME_CLASS(CWnd), true},
      {&derived, RUNTIME_CLASS(CCmdTarget), true},     {&derived, RUNTIME_CLASS(CObject), true},
      {&derived, RUNTIME_CLASS(CEdit), false},         {&base, RUNTIME_CLASS(CDerivedButton), false},
      {&edit, RUNTIME_CLASS(CEdit), true},             {&edit, RUNTIME_CLASS(CButton), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.object->IsKindOf(c.asked) != FALSE, c.kind)
        << c.object->GetRuntimeClass()->m_lpszClassName << " as " << c.asked->m_lpszClassName;
  }
}

TEST(RuntimeClass, ClassWithoutItsOwnInformationReportsItsNearestBase) {
  CPlainEdit edit;
  EXPECT_STREQ(edit.GetRuntimeClass()->m_lpszClassName, "CEdit");
  CDerivedButton derived;
  EXPECT_STREQ(derived.GetRuntimeClass()->m_lpszClassName, "CDerivedButton");
  EXPECT_EQ(derived.GetRuntimeClass()->m_pBaseClass, RUNTIME_CLASS(CBaseButton));
}

TEST(RuntimeClass, OnlyDynCreateClassesCanBeMadeFromTheirClass) {
  CObject* made = RUNTIME_CLASS(CDerivedButton)->CreateObject();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CButton)));
  delete made;
  EXPECT_EQ(RUNTIME_CLASS(CBaseButton)->CreateObject(), nullptr);
}

}  // namespace
