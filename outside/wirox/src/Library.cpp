#include "Library.h"

#include <cstdio>

#include "Session.h"

namespace wirox {

const char* FamilyName(Family family) {
  switch (family) {
    case Family::VS: return "VS";
    case Family::JsonDown: return "JsonDown";
    case Family::AppInfo: return "AppInfo";
    case Family::UserInfo: return "UserInfo";
    case Family::DevDown: return "DevDown";
    case Family::ArmShield: return "ArmShield";
    case Family::MapTab: return "MapTab";
    case Family::DevStatus: return "DevStatus";
    case Family::DriveStatus: return "DriveStatus";
    case Family::Subscribe: return "Subscribe";
    case Family::VR: return "VR";
    case Family::VA: return "VA";
    case Family::UserTrans: return "UserTrans";
    case Family::AlarmQuery: return "AlarmQuery";
    case Family::MCRequest: return "MCRequest";
    case Family::TrackFence: return "TrackFence";
    case Family::OflFile: return "OflFile";
    case Family::OflTask: return "OflTask";
    case Family::DevFence: return "DevFence";
    case Family::OilTable: return "OilTable";
    case Family::DloadQuery: return "DloadQuery";
    case Family::Track: return "Track";
    case Family::Upload: return "Upload";
    case Family::SetDevCfg: return "SetDevCfg";
    case Family::DevTransfer: return "DevTransfer";
    case Family::GetDevCfg: return "GetDevCfg";
  }
  return "";
}

Library& Library::Get() {
  static Library* library = new Library();  // outlives every library thread at exit
  return *library;
}

std::optional<int> Library::TakeScripted(const std::string& call) {
  auto found = scripted.find(call);
  if (found == scripted.end()) return std::nullopt;
  int result = found->second.result;
  if (found->second.times > 0 && --found->second.times == 0) scripted.erase(found);
  return result;
}

void* Library::NewHandle(std::unique_ptr<Channel> channel) {
  uint64_t id = nextId;
  nextId += 0x10;
  channel->id = id;
  channels.emplace(id, std::move(channel));
  return reinterpret_cast<void*>(static_cast<uintptr_t>(id));
}

Channel* Library::FindId(uint64_t id) {
  auto found = channels.find(id);
  return found == channels.end() ? nullptr : found->second.get();
}

Channel* Library::FindAny(void* handle) { return FindId(IdOf(handle)); }

Channel* Library::Find(void* handle, Family family) {
  Channel* channel = FindAny(handle);
  return channel != nullptr && channel->family == family ? channel : nullptr;
}

void* Library::NewMessage(MCMessageData data) {
  uint64_t id = nextId;
  nextId += 0x10;
  messages.emplace(id, std::make_unique<MCMessageData>(std::move(data)));
  return reinterpret_cast<void*>(static_cast<uintptr_t>(id));
}

MCMessageData* Library::FindMessage(const void* message) {
  auto found = messages.find(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(message)));
  return found == messages.end() ? nullptr : found->second.get();
}

std::shared_ptr<Session> Library::CurrentSession() { return session; }

void Log(const std::string& line) {
  std::fprintf(stderr, "wirox: %s\n", line.c_str());
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  if (lib.logLines.size() > 1000) lib.logLines.erase(lib.logLines.begin());
  lib.logLines.push_back(line);
}

}  // namespace wirox
