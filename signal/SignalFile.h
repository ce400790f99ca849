#pragma once
// Signal files: with the file option on, each event writes its currents and, with the electronics
// on, the amplifier outputs and the collected charge as a text file. Its name is built from the
// main settings of the run, so that files of different configurations do not overwrite each other.
//
// One event, as the event calls it:
//
//   std::string base = CallSetFileName(SignalFileNameInputsFrom(settings, fe), fe.fileOn);  // first
//   std::optional<SignalFile> file;
//   if (fe.fileOn && !(file = SignalFile::Open(SignalFileName(base, event)))) the event fails;
//   ... transport, electronics ...
//   if (file && !file->WriteRows(SignalFileRowsOf(currents, electronicsOrNull, fe, hitX, angle)))
//     the event fails;                                            // after the result lines
//   if (file && !file->Finish()) the event fails;
//
// The file is written under a temporary name beside the final one and renamed into place when it
// is complete; every write is checked, and a file that failed leaves nothing behind. An event that
// ends early finishes its file without rows.

#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>

class Settings;
struct CurrentPhaseResult;
struct ElectronicsResult;
struct FrontEndSettings;

// --- Names -----------------------------------------------------------------------------------------

struct SignalFileNameInputs {
  // The window's entries as the settings store mirrors them.
  std::string prefix;  // the "Name:" text; empty gives "vq"
  double bias_V = 0;
  double depletion_V = 0;
  double pitch_um = 0;
  double stripWidth_um = 0;
  double gain = 0;  // the requested gain
  // From the settings store and the event's front-end settings (SignalFileNameInputsFrom).
  double strips = 0;  // odd
  double thickness_um = 0;
  double temperature_K = 0;
  double angle_deg = 0;
  bool diffusionOn = false;
  bool electronicsOn = false;
  double scopeBandwidth_GHz = 0;
  double capacitance_pF = 0;
  double inductance = 0;
  double simulationStep_s = 0;
  double tiBandwidth_GHz = 0;
  int particleSource = 0;
  int mostProbablePairs = 0;  // pairs per um of the uniform MIP
  double particleValue = 0;   // the source's value entry (range, pairs per um, ...)
};

// The inputs as they stand now: the entries from the store's live values, the rest from the store
// and the event's front-end settings.
SignalFileNameInputs SignalFileNameInputsFrom(const Settings& settings, const FrontEndSettings& fe);

// The base name: prefix, "_BV", "_DV", "_W", "_H", "_SP", "_SW", "_G", "_T", "_A", "_D", "_BW", "_C",
// "_L", "_GS", "_BBBW" with their values, then a tag and a number for the source. Every source has a
// tag of its own, so no two sources share a name.
std::string SignalFileBaseName(const SignalFileNameInputs& in);

// The base name, with "Creating output file: " and the name printed when the file option is on.
std::string CallSetFileName(const SignalFileNameInputs& in, bool fileOn);

// The file of one event: base, "_", the event number and ".txt".
std::string SignalFileName(const std::string& base, int event);

// --- Row spacing -----------------------------------------------------------------------------------

// The print sampling to store for an entry of n GS/s (below 1 it is held at 1), with its two lines
// "Print sampling set to " ... and "Saving current each " ... " time steps".
int SetPrintSampling(int n, double simulationStep_s);

// Rows are written every S samples of the resampled current: the wanted spacing over the resampled
// step, and at least 1.
int SignalFileStride(int printSampling_GSps, double simulationStep_s, int resampling);

// --- Rows ------------------------------------------------------------------------------------------

struct SignalFileRows {
  bool electronicsOn = false;
  double dt_s = 0;  // the resampled step
  int rows = 0;     // samples visited: the electronics window, or the current samples
  int stride = 1;
  int printSampling_GSps = 1;
  double hitX_um = 0, angle_deg = 0;
  std::span<const double> Itot, Ie, Ih, Ieg, Ihg;  // A
  std::span<const double> bb_mV, csa_mV, charge_fC;  // with the electronics on
};

// The rows of one event. `electronics` is null with the electronics off.
SignalFileRows SignalFileRowsOf(const CurrentPhaseResult& currents, const ElectronicsResult* electronics,
                                const FrontEndSettings& fe, double hitX_um, double angle_deg);

// --- The file --------------------------------------------------------------------------------------

class SignalFile {
 public:
  // Opens the file for writing. On failure prints "Unable to open " name " file" and gives none.
  static std::optional<SignalFile> Open(const std::string& name);

  SignalFile(SignalFile&& other) noexcept;
  SignalFile& operator=(SignalFile&& other) noexcept;
  SignalFile(const SignalFile&) = delete;
  SignalFile& operator=(const SignalFile&) = delete;
  ~SignalFile();  // finishes a file still open

  const std::string& Name() const { return name_; }

  // Prints "Saving current each " ... " steps of the simulated current", then writes the header and
  // every stride-th row. False after a failed write: "Unable to write " name " file" is printed and
  // nothing is left behind.
  bool WriteRows(const SignalFileRows& rows);
  // Closes the file and renames it into place; false (with the same line) when that fails.
  bool Finish();

 private:
  SignalFile(std::string name, std::string temporary, std::FILE* file, std::unique_ptr<char[]> buffer);
  bool Fail();
  void Close();

  std::string name_, temporary_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
};
