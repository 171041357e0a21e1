// mciSendCommandW for wave files, PlaySoundW and MessageBeep. With a sound
// device the wave plays through ALSA and MM_MCINOTIFY comes at its end; the
// null device times the wave's length on the one clock instead. With no
// device at all MCI_PLAY fails as it does where no wave device is installed.
#include <windows.h>

#include <mmsystem.h>

#include <cmath>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>

#include "WaveFile.h"
#include "WavePlayer.h"

using namespace qw::sound;

namespace {

struct Device {
  WaveFile wave;
  HWND notifyWindow = nullptr;
  bool playing = false;
  UINT_PTR timer = 0;
  uint64_t generation = 0;
  std::unique_ptr<WavePlayer> player;
};

std::mutex g_mutex;
std::map<MCIDEVICEID, Device>& Devices() {
  static auto* devices = new std::map<MCIDEVICEID, Device>;
  return *devices;
}
MCIDEVICEID g_nextDevice = 1;
std::unique_ptr<WavePlayer> g_playSound;

bool SameText(LPCWSTR a, LPCWSTR b) {
  for (; *a && *b; ++a, ++b) {
    if (std::towlower(*a) != std::towlower(*b)) return false;
  }
  return *a == *b;
}

void Notify(HWND hwnd, WPARAM flag, MCIDEVICEID id) {
  if (hwnd) PostMessageW(hwnd, MM_MCINOTIFY, flag, static_cast<LPARAM>(id));
}

// Ends a playback with `flag`; the player (if any) is handed back to be
// stopped outside the lock.
std::unique_ptr<WavePlayer> EndPlaying(MCIDEVICEID id, Device& device, WPARAM flag) {
  if (!device.playing) return nullptr;
  device.playing = false;
  device.generation++;
  if (device.timer) KillTimer(nullptr, device.timer);
  device.timer = 0;
  Notify(device.notifyWindow, flag, id);
  device.notifyWindow = nullptr;
  return std::move(device.player);
}

void CALLBACK PlaybackTimeUp(HWND, UINT, UINT_PTR timer, DWORD) {
  std::lock_guard lock(g_mutex);
  for (auto& [id, device] : Devices()) {
    if (device.timer == timer) {
      EndPlaying(id, device, MCI_NOTIFY_SUCCESSFUL);
      return;
    }
  }
  KillTimer(nullptr, timer);
}

void PlaybackFinished(MCIDEVICEID id, uint64_t generation, bool completed) {
  std::lock_guard lock(g_mutex);
  auto it = Devices().find(id);
  if (it == Devices().end() || it->second.generation != generation || !it->second.playing) return;
  Device& device = it->second;
  device.playing = false;
  Notify(device.notifyWindow, completed ? MCI_NOTIFY_SUCCESSFUL : MCI_NOTIFY_FAILURE, id);
  device.notifyWindow = nullptr;
}

MCIERROR Open(DWORD flags, MCI_OPEN_PARMSW* params) {
  if (!params) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!(flags & MCI_OPEN_ELEMENT) || !params->lpstrElementName) return MCIERR_MISSING_PARAMETER;
  if ((flags & MCI_OPEN_TYPE) && (!params->lpstrDeviceType || !SameText(params->lpstrDeviceType, L"waveaudio"))) {
    return MCIERR_INVALID_DEVICE_NAME;
  }
  WaveFile wave;
  bool found = false;
  if (!LoadWave(params->lpstrElementName, &wave, &found)) return found ? MCIERR_INVALID_FILE : MCIERR_FILE_NOT_FOUND;
  std::lock_guard lock(g_mutex);
  const MCIDEVICEID id = g_nextDevice++;
  Devices()[id].wave = std::move(wave);
  params->wDeviceID = id;
  return 0;
}

MCIERROR Play(MCIDEVICEID id, DWORD flags, const MCI_PLAY_PARMS* params) {
  std::unique_ptr<WavePlayer> superseded;
  {
    std::lock_guard lock(g_mutex);
    auto it = Devices().find(id);
    if (it == Devices().end()) return MCIERR_INVALID_DEVICE_ID;
    const bool audible = WavePlayer::DeviceAvailable();
    if (!audible && !WavePlayer::NullDevice()) return MCIERR_WAVE_OUTPUTSUNSUITABLE;
    Device& device = it->second;
    superseded = EndPlaying(id, device, MCI_NOTIFY_SUPERSEDED);
    device.playing = true;
    device.notifyWindow = (flags & MCI_NOTIFY) && params ? reinterpret_cast<HWND>(params->dwCallback) : nullptr;
    if (audible) {
      const uint64_t generation = device.generation;
      device.player = std::make_unique<WavePlayer>(
          device.wave, [id, generation](bool completed) { PlaybackFinished(id, generation, completed); });
    } else {
      device.timer = SetTimer(nullptr, 0, static_cast<UINT>(device.wave.LengthMs()), PlaybackTimeUp);
    }
  }
  return 0;
}

MCIERROR Stop(MCIDEVICEID id, bool close) {
  std::unique_ptr<WavePlayer> stopped;
  {
    std::lock_guard lock(g_mutex);
    auto it = Devices().find(id);
    if (it == Devices().end()) return MCIERR_INVALID_DEVICE_ID;
    stopped = EndPlaying(id, it->second, MCI_NOTIFY_ABORTED);
    if (close) Devices().erase(it);
  }
  return 0;
}

MCIERROR Status(MCIDEVICEID id, DWORD flags, MCI_STATUS_PARMS* params) {
  if (!params) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
  std::lock_guard lock(g_mutex);
  auto it = Devices().find(id);
  if (it == Devices().end()) return MCIERR_INVALID_DEVICE_ID;
  switch (params->dwItem) {
    case MCI_STATUS_LENGTH: params->dwReturn = static_cast<DWORD_PTR>(it->second.wave.LengthMs()); return 0;
    case MCI_STATUS_MODE: params->dwReturn = it->second.playing ? MCI_MODE_PLAY : MCI_MODE_STOP; return 0;
    default: return MCIERR_UNSUPPORTED_FUNCTION;
  }
}

WaveFile Beep() {
  constexpr uint32_t kRate = 22050;
  constexpr double kFrequency = 880.0;
  constexpr uint32_t kFrames = kRate / 8;
  WaveFile wave;
  wave.channels = 1;
  wave.sampleRate = kRate;
  wave.bitsPerSample = 8;
  wave.samples.resize(kFrames);
  for (uint32_t i = 0; i < kFrames; ++i) {
    wave.samples[i] = static_cast<uint8_t>(128 + 60 * std::sin(2 * M_PI * kFrequency * i / kRate));
  }
  return wave;
}

void PlayInBackground(WaveFile wave) {
  std::unique_ptr<WavePlayer> previous;
  std::lock_guard lock(g_mutex);
  previous = std::move(g_playSound);
  if (WavePlayer::DeviceAvailable()) g_playSound = std::make_unique<WavePlayer>(std::move(wave), [](bool) {});
}

}  // namespace

WIN_EXTERN_C_BEGIN

MCIERROR WINAPI mciSendCommandW(MCIDEVICEID mciId, UINT uMsg, DWORD_PTR dwParam1, DWORD_PTR dwParam2) {
  const DWORD flags = static_cast<DWORD>(dwParam1);
  switch (uMsg) {
    case MCI_OPEN: return Open(flags, reinterpret_cast<MCI_OPEN_PARMSW*>(dwParam2));
    case MCI_PLAY: return Play(mciId, flags, reinterpret_cast<const MCI_PLAY_PARMS*>(dwParam2));
    case MCI_STOP: return Stop(mciId, false);
    case MCI_CLOSE: return Stop(mciId, true);
    case MCI_STATUS: return Status(mciId, flags, reinterpret_cast<MCI_STATUS_PARMS*>(dwParam2));
    default: return MCIERR_UNRECOGNIZED_COMMAND;
  }
}

BOOL WINAPI mciGetErrorStringW(MCIERROR mcierr, LPWSTR pszText, UINT cchText) {
  static const std::map<MCIERROR, const wchar_t*> kTexts = {
      {MCIERR_INVALID_DEVICE_ID, L"Invalid device ID. Use the ID given to the device when the device was opened."},
      {MCIERR_UNRECOGNIZED_COMMAND, L"The driver cannot recognize the specified command."},
      {MCIERR_HARDWARE, L"There is a problem with your media device."},
      {MCIERR_INVALID_DEVICE_NAME, L"The specified device is not open or is not recognized by MCI."},
      {MCIERR_MISSING_PARAMETER, L"The specified command requires a parameter."},
      {MCIERR_UNSUPPORTED_FUNCTION, L"The MCI device you are using does not support the specified command."},
      {MCIERR_FILE_NOT_FOUND, L"Cannot find the specified file."},
      {MCIERR_INVALID_FILE, L"The specified file cannot be played on the specified MCI device."},
      {MCIERR_NULL_PARAMETER_BLOCK, L"A null parameter block was passed to MCI."},
      {MCIERR_WAVE_OUTPUTSUNSUITABLE, L"No wave device that can play files in the current format is installed."},
  };
  if (!pszText || cchText == 0) return FALSE;
  auto it = kTexts.find(mcierr);
  const wchar_t* text = it == kTexts.end() ? L"Unknown error." : it->second;
  wcsncpy(pszText, text, cchText - 1);
  pszText[cchText - 1] = L'\0';
  return it != kTexts.end();
}

BOOL WINAPI PlaySoundW(LPCWSTR pszSound, HMODULE, DWORD fdwSound) {
  if (!pszSound || (fdwSound & SND_PURGE)) {
    std::unique_ptr<WavePlayer> previous;
    std::lock_guard lock(g_mutex);
    previous = std::move(g_playSound);
    return TRUE;
  }
  if (!(fdwSound & SND_FILENAME) || (fdwSound & (SND_MEMORY | SND_ALIAS))) return FALSE;
  WaveFile wave;
  bool found = false;
  if (!LoadWave(pszSound, &wave, &found)) return FALSE;
  PlayInBackground(std::move(wave));
  return TRUE;
}

BOOL WINAPI MessageBeep(UINT) {
  PlayInBackground(Beep());
  return TRUE;
}

WIN_EXTERN_C_END
