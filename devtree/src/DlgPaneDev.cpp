#include "DlgPaneDev.h"

#include <atomic>

namespace {

std::atomic<CDlgPaneDev*> g_pPane{nullptr};

}  // namespace

CDlgPaneDev::CDlgPaneDev() { g_pPane.store(this); }

CDlgPaneDev::~CDlgPaneDev() {
  CDlgPaneDev* self = this;
  g_pPane.compare_exchange_strong(self, nullptr);
}

CDlgPaneDev* CDlgPaneDev::GetInstance() { return g_pPane.load(); }
