// Writes the program's alarm sounds: short 16-bit mono PCM wave files made of
// tone steps, each step a frequency (a sweep when it names two) held for a
// number of milliseconds, with soft edges so no step clicks.
//   alarmtone OUT.wav STEP...      STEP = HZ:MS, HZ-HZ:MS (sweep) or 0:MS (rest)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Turns each command-line step into samples that are appended to one shared buffer, and writes
// that buffer as a wave file once the last step has parsed. A bad step thus ends the run with code
// 2 before the output is opened, and a failed write gives 1. The phase starts afresh with each
// step, so the faded edges are what joins one step to the next.
constexpr uint32_t kSampleRate = 16000;
constexpr double kVolume = 0.45 * 32767.0;
constexpr double kEdgeMs = 8.0;

struct Step {
  double fromHz = 0.0;
  double toHz = 0.0;
  double ms = 0.0;
};

bool ParseStep(const std::string& text, Step* step) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  const std::string tone = text.substr(0, colon);
  const size_t dash = tone.find('-');
  step->fromHz = std::atof(tone.substr(0, dash).c_str());
  step->toHz = dash == std::string::npos ? step->fromHz : std::atof(tone.substr(dash + 1).c_str());
  step->ms = std::atof(text.c_str() + colon + 1);
  return step->ms > 0.0 && step->fromHz >= 0.0 && step->toHz >= 0.0;
}

void AppendStep(const Step& step, std::vector<int16_t>& samples) {
  const size_t count = static_cast<size_t>(step.ms * kSampleRate / 1000.0);
  const size_t edge = static_cast<size_t>(kEdgeMs * kSampleRate / 1000.0);
  double phase = 0.0;
  for (size_t n = 0; n < count; ++n) {
    // Runs from 0 at the first sample to 1 at the last, so 800-1200:250 covers 4000 samples and
    // ends on 1200 Hz. The test keeps a one-sample step from dividing by zero.
    const double along = count > 1 ? static_cast<double>(n) / static_cast<double>(count - 1) : 0.0;
    const double hz = step.fromHz + (step.toHz - step.fromHz) * along;
    // Summing the phase sample by sample keeps the wave continuous while the frequency changes.
    phase += 2.0 * std::numbers::pi * hz / kSampleRate;
    // Distance to the nearer end of the step. The edge is 128 samples, so a 10 ms step of 160
    // samples peaks at 79/128 of the volume.
    const size_t fromEdge = std::min(n, count - 1 - n);
    const double envelope = fromEdge < edge ? static_cast<double>(fromEdge) / static_cast<double>(edge) : 1.0;
    samples.push_back(static_cast<int16_t>(hz > 0.0 ? std::sin(phase) * kVolume * envelope : 0.0));
  }
}

void PutLE(std::ofstream& out, uint32_t value, int bytes) {
  for (int n = 0; n < bytes; ++n) out.put(static_cast<char>((value >> (8 * n)) & 0xFF));
}

bool WriteWave(const char* path, const std::vector<int16_t>& samples) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
  out.write("RIFF", 4);
  // Counts what follows these first 8 bytes: 36 header bytes plus the data, 32036 for one second
  // of sound.
  PutLE(out, 36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  PutLE(out, 16, 4);
  PutLE(out, 1, 2);  // PCM
  PutLE(out, 1, 2);  // mono
  PutLE(out, kSampleRate, 4);
  PutLE(out, kSampleRate * 2, 4);
  PutLE(out, 2, 2);
  PutLE(out, 16, 2);
  out.write("data", 4);
  PutLE(out, dataBytes, 4);
  for (const int16_t sample : samples) PutLE(out, static_cast<uint16_t>(sample), 2);
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: alarmtone OUT.wav HZ[-HZ]:MS...\n");
    return 2;
  }
  std::vector<int16_t> samples;
  for (int n = 2; n < argc; ++n) {
    Step step;
    if (!ParseStep(argv[n], &step)) {
      std::fprintf(stderr, "alarmtone: bad step '%s'\n", argv[n]);
      return 2;
    }
    AppendStep(step, samples);
  }
  if (!WriteWave(argv[1], samples)) {
    std::fprintf(stderr, "alarmtone: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
