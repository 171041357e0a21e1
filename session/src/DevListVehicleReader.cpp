/*
 * Collects the members of one device object of the list, either from a text given whole to Parse
 * or from events fed to the handler that Begin returns. Both begin with Clear, so a reader holds
 * one device at a time and its storage serves the next one again. Known names are matched against
 * a fixed table, others can go to a hash table of entries, and Keep copies text into blocks that
 * last until the next Clear.
 */
#include "DevListVehicleReader.h"

#include <algorithm>
#include <iterator>
#include <string_view>

CDevListVehicleReader::CDevListVehicleReader() = default;
CDevListVehicleReader::~CDevListVehicleReader() = default;

void CDevListVehicleReader::Clear() {
  m_Members.Clear();
  m_MdvrMembers.Clear();
  m_Items.clear();
  m_Devices.clear();
  // The blocks stay allocated and only the write position goes back, so text kept before is
  // overwritten by the next Keep.
  m_nBlock = 0;
  m_nBlockUsed = 0;
}

CDevListVehicleReader::Handler CDevListVehicleReader::Begin() {
  Clear();
  return Handler(*this, true);
}

// A text longer than a block gets one of its own.
const char* CDevListVehicleReader::Keep(const char* text, size_t length) {
  // Room left in a skipped block stays unused until Clear: with 10 bytes free and 12 wanted, the
  // search moves on.
  while (m_nBlock < m_Blocks.size() && m_Blocks[m_nBlock].size - m_nBlockUsed < length) {
    ++m_nBlock;
    m_nBlockUsed = 0;
  }
  if (m_nBlock == m_Blocks.size()) {
    const size_t size = std::max(kBlockBytes, length);
    m_Blocks.push_back(Block{std::make_unique<char[]>(size), size});
    m_nBlockUsed = 0;
  }
  char* kept = m_Blocks[m_nBlock].bytes.get() + m_nBlockUsed;
  // memcpy must not be given a null pointer, not even for zero bytes.
  if (length > 0) memcpy(kept, text, length);
  m_nBlockUsed += length;
  return kept;
}

CDevListVehicleReader::Value* CDevListVehicleReader::DeviceMember(Device& device, const char* name, size_t length) {
  static constexpr struct {
    std::string_view name;
    Value Device::*member;
  } kMembers[] = {
      {"id", &Device::id},
      {"idno", &Device::idno},
      {"sim_card", &Device::simCard},
      {"device_type", &Device::deviceType},
      {"device_sub_type", &Device::deviceSubType},
      {"channel_count", &Device::channelCount},
      {"io_count", &Device::ioCount},
      {"sensor_count", &Device::sensorCount},
      {"module", &Device::module},
      {"main", &Device::main},
      {"online", &Device::online},
  };
  const std::string_view wanted(name, length);
  for (size_t n = 0; n < std::size(kMembers); ++n) {
    if (kMembers[n].name != wanted) continue;
    const auto bit = static_cast<uint16_t>(1u << n);
    // Bit n of met marks row n as seen, so "sim_card", row 2, sets 4. A repeated name yields null
    // and the first value stands.
    if ((device.met & bit) != 0) return nullptr;
    device.met |= bit;
    return &(device.*kMembers[n].member);
  }
  return nullptr;
}

bool CDevListVehicleReader::Parse(const char* text, size_t length) {
  Clear();
  // In-situ parsing unescapes strings inside its input, so it works on a copy and the caller's
  // text stays unchanged.
  m_Copy.assign(text, length);
  rapidjson::InsituStringStream stream(m_Copy.data());
  Handler handler(*this, false);
  m_Reader.Parse<rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag>(stream, handler);
  return !m_Reader.HasParseError();
}

CDevListVehicleReader::Members::Members() : m_Slots(kSlots, 0) {}

void CDevListVehicleReader::Members::Clear() {
  m_Entries.clear();
  // Back to the starting size, so one device with many members does not make each later Clear fill
  // a large table.
  if (m_Slots.size() > kSlots) m_Slots.resize(kSlots);
  std::fill(m_Slots.begin(), m_Slots.end(), 0);
}

CDevListVehicleReader::Value* CDevListVehicleReader::Members::Add(const char* name, size_t length) {
  const uint64_t key = KeyOf(name, length);
  const size_t at = Probe(key, name, length);
  // A slot holds an entry's index plus one, which leaves 0 to mean free; a taken slot here means
  // the name is already present.
  if (m_Slots[at] != 0) return nullptr;
  m_Entries.push_back(Entry{key, name, length, Value{}});
  // The table stays at most half full: with 64 slots, the 33rd entry doubles it to 128. Grow also
  // places the entry just added, so the slot found above is not used then.
  if (2 * m_Entries.size() > m_Slots.size()) {
    Grow();
  } else {
    m_Slots[at] = static_cast<uint32_t>(m_Entries.size());
  }
  return &m_Entries.back().value;
}

// Twice the slots, every entry placed anew: the names are all different.
void CDevListVehicleReader::Members::Grow() {
  m_Slots.assign(2 * m_Slots.size(), 0);
  for (size_t entry = 0; entry < m_Entries.size(); ++entry) {
    const Entry& placed = m_Entries[entry];
    m_Slots[Probe(placed.key, placed.name, placed.length)] = static_cast<uint32_t>(entry + 1);
  }
}
