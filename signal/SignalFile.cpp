/*
 * Builds a file name from the settings of a run and writes the currents of one event as text. Name
 * inputs are gathered from the settings store and the front end, joined into a base name and
 * completed with the event number. The rows are views into the result arrays, so those arrays must
 * stay alive and unresized until the rows are written. Output goes to a ".part" file, which the
 * finish closes and renames; a write after that is refused because the handle is gone.
 */
#include "signal/SignalFile.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <utility>

#include "settings/Console.h"
#include "settings/Settings.h"
#include "signal/Electronics.h"
#include "signal/FrontEndSettings.h"
#include "signal/Transport.h"

namespace {

// The fixed lines of the file.
constexpr const char* kPositionHeader = "    x-position,    Angle, \n";
constexpr const char* kPositionRow = "     %f    %f  \n";
constexpr const char* kColumnHeader =
    "    TIME[ns],       Itot[uA],       Ie[uA],       Ih[uA],       Ieg[uA],       Ihg[uA],       BB[mV],"
    "       CSA[mV],       Charge[fC]\n";
constexpr const char* kBaselineAt0 =
    "    0.                    0          0                 0            0              0             0"
    "              0               0    \n";
constexpr const char* kBaselineAt5 =
    "    5.                    0          0                 0            0              0             0"
    "              0               0    \n";
constexpr const char* kRow = "%f    %f    %f   %f    %f    %f    %f    %f    %f\n";
// With the electronics off.
constexpr const char* kCurrentBaselineAt0 = "    0                    0          0         0            0              0              \n";
constexpr const char* kCurrentBaselineAt5 =
    "    5E-9                    0          0        0            0              0                \n";
constexpr const char* kCurrentRow = "%E    %E    \n";

// 1 MiB. With full buffering a write error may show up as late as the flush, which is why the
// finish checks again.
constexpr std::size_t kBufferBytes = 1 << 20;
constexpr double kBaselineShift_ns = 5;  // the rows follow two baseline rows at 0 and 5 ns

// The integer part of an entry value, kept inside the range of the integer.
long long IntegerPart(double v) {
  // Converting NaN or an infinity to an integer is undefined, so both count as 0.
  if (!std::isfinite(v)) return 0;
  // The limit of 9e18 lies just below 2^63, so the cast stays in range. It cuts toward zero: 12.9
  // gives 12 and -2.9 gives -2.
  return static_cast<long long>(std::clamp(v, -9e18, 9e18));
}

}  // namespace

SignalFileNameInputs SignalFileNameInputsFrom(const Settings& s, const FrontEndSettings& fe) {
  SignalFileNameInputs in;
  const LiveValues& live = s.Live();
  in.prefix = live.OutputName();
  in.bias_V = live.biasVoltage.load();
  in.depletion_V = live.deplVoltage.load();
  in.pitch_um = live.strPitch.load();
  in.stripWidth_um = live.strWidth.load();
  in.gain = live.gainScale.load();
  in.strips = s.GetNStrips();
  in.thickness_um = s.GetYMax();
  in.temperature_K = s.GetTemperatureEntry();
  in.angle_deg = s.GetAngle();
  in.diffusionOn = s.Getdiffusionon();
  // The electronics entries come from the front end passed in, not from the store, so the name
  // matches what this event was simulated with.
  in.electronicsOn = fe.electronicsOn;
  in.scopeBandwidth_GHz = fe.scopeBandwidth_GHz;
  in.capacitance_pF = fe.detectorCapacitance_pF;
  in.inductance = fe.detectorInductance;
  in.simulationStep_s = fe.simulationStep_s;
  in.tiBandwidth_GHz = fe.tiBandwidth_GHz;
  in.particleSource = fe.particleSource;
  in.mostProbablePairs = s.GetMPV();
  in.particleValue = s.GetChargeEntry();
  return in;
}

std::string SignalFileBaseName(const SignalFileNameInputs& in) {
  // A stream of its own: six significant digits, whatever the console's precision.
  std::ostringstream os;
  // The classic locale keeps a decimal point and no digit grouping in the name, whatever the
  // global locale is.
  os.imbue(std::locale::classic());
  os << (in.prefix.empty() ? "vq" : in.prefix);
  os << "_BV" << in.bias_V << "_DV" << in.depletion_V << "_W" << in.strips << "_H" << in.thickness_um;
  os << "_SP" << in.pitch_um << "_SW" << in.stripWidth_um << "_G" << in.gain << "_T" << in.temperature_K;
  os << "_A" << in.angle_deg << "_D" << (in.diffusionOn ? 1 : 0);
  // With the electronics off the bandwidth plays no part, so it is written as 0 and runs that
  // differ only in that entry share a base name.
  os << "_BW" << (in.electronicsOn ? static_cast<float>(in.scopeBandwidth_GHz) : 0.0f);
  // The step goes into the name in picoseconds: 1e-12 s gives "_GS1".
  os << "_C" << in.capacitance_pF << "_L" << in.inductance << "_GS" << in.simulationStep_s * 1e12;
  os << "_BBBW" << in.tiBandwidth_GHz;
  switch (in.particleSource) {
    case kSourceMipUniform: os << "_MIPU" << in.mostProbablePairs; break;
    case kSourceMipNonUniform: os << "_MIPNONU" << 0; break;
    case kSourceMipLandau: os << "_MIPL" << 0; break;
    case kSourceAlphaTop:
    case kSourceAlphaBottom:
      // An alpha deposits its range up to 30 um.
      os << (in.particleSource == kSourceAlphaTop ? "_AT" : "_AB")
         << (in.particleValue <= 30 ? IntegerPart(in.particleValue) : 30);
      break;
    case kSourceLaserTop: os << "_USRQ" << IntegerPart(in.particleValue); break;
    // These four once shared the bare number 0, and so each other's files.
    case kSourceCurrentPulse: os << "_CPULSE" << 0; break;
    case kSourceLaserEdge: os << "_LEDGE" << 0; break;
    case kSourceXRay: os << "_XRAY" << 0; break;
    case kSourceEdgeMipLandau: os << "_MIPEDGE" << 0; break;
    default: os << 0; break;
  }
  return os.str();
}

// The name is returned with the file option off too; the option decides only whether the line is
// printed.
std::string CallSetFileName(const SignalFileNameInputs& in, bool fileOn) {
  std::string name = SignalFileBaseName(in);
  if (fileOn) vq::Line() << "Creating output file: " << name;
  return name;
}

std::string SignalFileName(const std::string& base, int event) {
  return base + "_" + std::to_string(event) + ".txt";
}

int SetPrintSampling(int n, double simulationStep_s) {
  // Keeps the integer division below from dividing by zero.
  const int held = std::max(1, n);
  vq::Line() << "Print sampling set to " << held << " [GS/s]";
  vq::Line() << "Saving current each " << 1000 / held << " ps; every "
             << static_cast<int>(1000.0 / held) / (simulationStep_s * 1e12) << " time steps";
  return held;
}

// Example: 16 GS/s asks for a row every 62.5 ps; with a 1 ps step and a resampling of 2 that is
// 31.25 samples, so every 31st sample is written.
int SignalFileStride(int printSampling, double simulationStep_s, int resampling) {
  if (printSampling == 0 || simulationStep_s == 0) return 1;
  const double s = (1000.0 / printSampling) / (simulationStep_s * 1e12) / std::max(resampling, 1);
  // A spacing below one step writes every row.
  if (!(s >= 1)) return 1;
  // The upper limit keeps the cast inside the range of int, also for an infinite spacing.
  return s < 1e9 ? static_cast<int>(s) : 1000000000;
}

SignalFileRows SignalFileRowsOf(const CurrentPhaseResult& c, const ElectronicsResult* e, const FrontEndSettings& fe,
                                double hitX_um, double angle_deg) {
  SignalFileRows rows;
  rows.electronicsOn = e != nullptr;
  rows.dt_s = c.dt;
  // IMax counts samples at the resampled step by now. Nsteps is the length of the result arrays,
  // so the rows cannot run past them.
  rows.rows = std::min(e ? e->windowSamples : c.IMax, c.Nsteps);
  rows.printSampling_GSps = std::max(1, fe.printSampling_GSps);
  rows.stride = SignalFileStride(rows.printSampling_GSps, c.simulationDt, c.resampling);
  rows.hitX_um = hitX_um;
  rows.angle_deg = angle_deg;
  rows.Itot = c.Itot;
  rows.Ie = c.Ie;
  rows.Ih = c.Ih;
  rows.Ieg = c.Ieg;
  rows.Ihg = c.Ihg;
  // With the electronics off these three views stay empty, and WriteRows leaves them out of its
  // length check.
  if (e) {
    rows.bb_mV = e->tiOutput_mV;
    rows.csa_mV = e->csaOutput_mV;
    rows.charge_fC = e->charge_fC;
  }
  return rows;
}

std::optional<SignalFile> SignalFile::Open(const std::string& name) {
  std::string temporary = name + ".part";
  std::FILE* f = std::fopen(temporary.c_str(), "w");
  if (!f) {
    vq::Line() << "Unable to open " << name << " file";
    return std::nullopt;
  }
  std::unique_ptr<char[]> buffer(new char[kBufferBytes]);
  // This must come before any other operation on the stream. The stream uses the buffer until it
  // is closed, so the object owns both; moving the unique_ptr does not move the memory it points
  // to.
  std::setvbuf(f, buffer.get(), _IOFBF, kBufferBytes);
  return SignalFile(name, std::move(temporary), f, std::move(buffer));
}

SignalFile::SignalFile(std::string name, std::string temporary, std::FILE* file, std::unique_ptr<char[]> buffer)
    : name_(std::move(name)), temporary_(std::move(temporary)), file_(file), buffer_(std::move(buffer)) {}

// Clearing the source's handle makes its destructor do nothing; otherwise both objects would close
// the same stream.
SignalFile::SignalFile(SignalFile&& o) noexcept
    : name_(std::move(o.name_)),
      temporary_(std::move(o.temporary_)),
      file_(std::exchange(o.file_, nullptr)),
      buffer_(std::move(o.buffer_)) {}

SignalFile& SignalFile::operator=(SignalFile&& o) noexcept {
  if (this != &o) {
    // The file held so far is completed first, while its own names and buffer are still in place;
    // replacing the buffer earlier would leave an open stream writing to freed memory.
    if (file_) Finish();
    name_ = std::move(o.name_);
    temporary_ = std::move(o.temporary_);
    file_ = std::exchange(o.file_, nullptr);
    buffer_ = std::move(o.buffer_);
  }
  return *this;
}

SignalFile::~SignalFile() {
  if (file_) Finish();
}

void SignalFile::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

// Closes before removing, since some platforms refuse to delete an open file. The handle is null
// afterwards, so a later Finish returns false and the destructor does nothing. It returns false so
// that callers can return its result directly.
bool SignalFile::Fail() {
  Close();
  std::remove(temporary_.c_str());
  vq::Line() << "Unable to write " << name_ << " file";
  return false;
}

bool SignalFile::WriteRows(const SignalFileRows& r) {
  if (!file_) return false;
  const int stride = std::max(1, r.stride);
  vq::Line() << "Saving current each " << 1000 / std::max(1, r.printSampling_GSps) << " ps; every " << stride
             << " steps of the simulated current";
  // Never more rows than every column holds.
  std::size_t n = static_cast<std::size_t>(std::max(r.rows, 0));
  // Taking the shortest column makes every index in the row loop valid, even if the views differ
  // in length.
  for (std::span<const double> column : {r.Itot, r.Ie, r.Ih, r.Ieg, r.Ihg}) n = std::min(n, column.size());
  if (r.electronicsOn) {
    for (std::span<const double> column : {r.bb_mV, r.csa_mV, r.charge_fC}) n = std::min(n, column.size());
  }
  // An event without samples is no failure: the file gets neither header nor rows and can still be
  // finished.
  if (n == 0) return true;

  bool ok;
  if (r.electronicsOn) {
    ok = std::fputs(kPositionHeader, file_) >= 0 && std::fprintf(file_, kPositionRow, r.hitX_um, r.angle_deg) >= 0 &&
         std::fputs(kColumnHeader, file_) >= 0 && std::fputs(kBaselineAt0, file_) >= 0 &&
         std::fputs(kBaselineAt5, file_) >= 0;
  } else {
    ok = std::fputs(kCurrentBaselineAt0, file_) >= 0 && std::fputs(kCurrentBaselineAt5, file_) >= 0;
  }
  // Row times start one step after the 5 ns baseline. With a 2 ps step and a stride of 25, sample
  // 0 is written at 5.002 ns and sample 25 at 5.052 ns. The first failed write ends the loop.
  for (std::size_t i = 0; ok && i < n; i += static_cast<std::size_t>(stride)) {
    const double steps = static_cast<double>(i + 1);
    if (r.electronicsOn) {
      ok = std::fprintf(file_, kRow, steps * r.dt_s * 1e9 + kBaselineShift_ns, r.Itot[i] * 1e6, r.Ie[i] * 1e6,
                        r.Ih[i] * 1e6, r.Ieg[i] * 1e6, r.Ihg[i] * 1e6, r.bb_mV[i], r.csa_mV[i], r.charge_fC[i]) >= 0;
    } else {
      // Without the electronics the row is in seconds and amperes, not in nanoseconds and
      // microamperes as above.
      ok = std::fprintf(file_, kCurrentRow, steps * r.dt_s + 5e-9, r.Itot[i]) >= 0;
    }
  }
  return ok ? true : Fail();
}

bool SignalFile::Finish() {
  if (!file_) return false;
  // The flush brings out errors that buffering has hidden, such as a full disk; ferror reports
  // those of earlier writes.
  const bool written = std::fflush(file_) == 0 && !std::ferror(file_);
  // Closed even after a failed flush, so the handle is not leaked. The pointer is cleared next
  // because Fail would otherwise close it a second time.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  // The rename comes last and only after a complete write, so the final name does not appear on a
  // partly written file.
  if (!written || !closed || std::rename(temporary_.c_str(), name_.c_str()) != 0) return Fail();
  return true;
}
