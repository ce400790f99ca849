#pragma once
// The settings store of the program. The window derives from it and keeps it current; the solver and
// the signal simulation read every setting through these accessors.
//
// Settings come in three forms:
//  1. live values that the window mirrors from its entries and checks at each change (thickness,
//     strips, angle, the particle value entry, the hit position entries, the CSA rise and fall
//     times, the temperature entry, the batch and "Rnd" checks, the particle source, the entries of
//     the signal-file name); a current run reads those it reads again per event from here;
//  2. plain members that the drivers copy from the entries through the setters when a run starts;
//  3. flags and selection codes that the control handlers write.
//
// A Settings object may be copied: a current run works on a copy taken when it starts. The copy
// shares the stop flag, the live values and the display with its original, so " Stop " and the live
// CSA times reach a running worker, and nothing else the GUI thread changes does.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "settings/Display.h"
#include "settings/ParameterMap.h"

// Selection codes.
enum ParticleSource : int {
  kSourceMipUniform = 0,
  kSourceMipNonUniform = 1,
  kSourceMipLandau = 2,
  kSourceAlphaTop = 3,
  kSourceAlphaBottom = 4,
  kSourceLaserTop = 5,
  kSourceCurrentPulse = 6,
  kSourceLaserEdge = 7,
  kSourceXRay = 8,
  kSourceEdgeMipLandau = 9,
};
enum ParticleType : int {
  kMipUniform = 1,
  kMipNonUniform = 2,
  kMipLandau = 3,
  kAlphaTop = 4,
  kAlphaBottom = 5,
  kLaserTop = 6,
  kCurrentPulse = 7,
  kLaserEdge = 8,
  kXRay = 9,
};
enum DetType : int { kSilicon = 0, kDiamond = 1, kSiC = 2 };
enum DopingType : std::uint8_t { kNType = 0, kPType = 1 };
enum ReadoutSide : int { kReadoutBack = 0, kReadoutTop = 1 };
enum DJType : int { kDJLinear = 0, kDJStep = 1 };
enum IrradiationParticle : int { kNeutrons = 0, kProtonsPions = 1 };
enum GainDoping : int {
  kNoImplant = 0,
  kBoron = 1,
  kBoronCarbon = 2,
  kGallium = 3,
  kGalliumCarbon = 4,
  kCarbonLowDiffusion = 5,
};
enum GainShapeNone : int { kGainShapeNone = 0 };
enum GainKind : int { kGainOff = 0, kVanOverstraeten = 1, kMassey = 2, kOkutoCrowell = 3, kBologna = 4 };
enum CSAPreset : int {
  kGenericCSA = 0,
  kKessarCSA = 1,
  kTL48CSA = 2,
  kDNCSA = 3,
  kVexoLowGain = 4,
  kVexoMidGain = 5,
  kVexoHighGain = 6,
  kDNTI = 7,
  kNoPreset = 20,
};
enum CarrierState : int { kEmptySlot = -1, kStopped = 0, kDrifting = 1 };
enum FixFlag : int { kFreeNode = 0, kElectrodeNode = 1, kReadoutStripNode = 2 };

// Values the window mirrors from its entries as they change; read live by the accessors of form 1.
struct LiveValues {
  std::atomic<double> detectHeight{0};  // detectHeightEntry, um
  std::atomic<double> stripNumb{0};     // stripNumbEntry
  std::atomic<double> angle{0};         // angleEntry, degrees
  std::atomic<double> particleValue{0}; // particleValueEntry
  std::atomic<double> tRise{0};         // shprIntTimeEntry, ns
  std::atomic<double> tFall{0};         // shprDcyTimeEntry, ns
  std::atomic<double> temperature{0};   // temperatureEntry, K
  std::atomic<double> xPosition{0};     // xPositionEntry, um
  std::atomic<double> yPosition{0};     // yPositionEntry, um
  std::atomic<bool> batchOn{false};     // the batch check, as batchOn
  std::atomic<bool> batchRandomOn{false};  // "Rnd", as batchRandomOn
  std::atomic<int> particleSource{0};   // as particleSource
  // The entries that make up the signal-file name of each event.
  std::atomic<double> biasVoltage{0};   // biasVoltageEntry, V
  std::atomic<double> deplVoltage{0};   // deplVoltageEntry, V
  std::atomic<double> strPitch{0};      // strPitchEntry, um
  std::atomic<double> strWidth{0};      // strWidthEntry, um
  std::atomic<double> gainScale{0};     // gainSclEntry, the requested gain
  void SetOutputName(std::string text) {
    std::lock_guard lock(outputNameMutex_);
    outputName_ = std::move(text);
  }
  std::string OutputName() const {  // outputNameEntry's text
    std::lock_guard lock(outputNameMutex_);
    return outputName_;
  }

 private:
  mutable std::mutex outputNameMutex_;
  std::string outputName_;
};

class Settings {
 public:
  Settings();
  Settings(const Settings&) = default;
  Settings& operator=(const Settings&) = default;
  virtual ~Settings() = default;

  // --- Live values (form 1) --------------------------------------------------------------------
  LiveValues& Live() { return *live_; }
  const LiveValues& Live() const { return *live_; }
  double GetYMax() const { return live_->detectHeight.load(std::memory_order_relaxed); }
  double GetNStrips() const;
  double GetAngle() const { return live_->angle.load(std::memory_order_relaxed); }
  double GetChargeEntry() const { return live_->particleValue.load(std::memory_order_relaxed); }
  double GetCalibEntry() const { return live_->particleValue.load(std::memory_order_relaxed); }
  double GetTRise() const { return live_->tRise.load(std::memory_order_relaxed); }
  double GetTFall() const { return live_->tFall.load(std::memory_order_relaxed); }
  double GetTemperatureEntry() const { return live_->temperature.load(std::memory_order_relaxed); }
  int GetMPV() const;

  // --- What calculations show --------------------------------------------------------------------
  vq::Display& Show() const { return *display_; }
  std::shared_ptr<vq::Display> DisplayHandle() const { return display_; }
  void SetDisplay(std::shared_ptr<vq::Display> d) { display_ = d ? std::move(d) : std::make_shared<vq::NullDisplay>(); }

  // --- B. Grid, bias and double junction ---------------------------------------------------------
  void SetStepx(double v) { stepx = v; }
  double GetStepx() const { return stepx + 0.05; }
  void SetStepy(double v) { stepy = v; }
  double GetStepy() const { return stepy + 0.01; }
  void SetVDepl(double v) { vDepl = v; }
  double GetVDepl() const { return vDepl; }
  void SetBiasEntry(double v) { biasEntry = v; }
  double GetBiasEntry() const { return biasEntry; }
  void SetVBias(double v);
  double GetVBias() const { return vBias; }
  void SetSWidth(double v) { sWidth = v; }
  double GetSWidth() const { return sWidth; }
  void SetGainRecess(int v) { gainRecess = v; }
  int GetGainRecess() const { return gainRecess; }
  void SetDJValue(double v) { djValue = v; }
  double GetDJValue() const { return djValue; }
  void SetDJehValue(double v) { djehValue = v; }
  double GetDJehValue() const { return djehValue; }

  // --- C. Radiation damage --------------------------------------------------------------------------
  void SetFluence(double v);
  double GetFluence() const { return fluence; }
  void SetQuenchCoef(double v) { quenchCoef = v * 2e-11; }
  double GetQuenchCoef() const { return quenchCoef; }
  void SetBetaElectrons(double v) { betaElectrons = cceOn ? v : 0; }
  double GetBetaElectrons() const { return betaElectrons; }
  void SetBetaHoles(double v) { betaHoles = cceOn ? v : 0; }
  double GetBetaHoles() const { return betaHoles; }

  // --- D. Gain layer --------------------------------------------------------------------------------
  void SetGainDepth(double v) { gainDepth = v + 0.3; }
  double GetGainDepth() const { return gainDepth; }
  void SetGainLength(double v) { gainLength = v; }
  double GetGainLength() const { return gainLength; }
  void SetGainExp(double v) { gainExp = v; }
  double GetGainExp() const { return gainExp; }
  void SetDopinggainlayerValue(double v) { dopinggainlayerValue = v; }
  double GetDopinggainlayerValue() const { return dopinggainlayerValue; }
  void SetGainLayerVdepletion(double v) { gainLayerVdepletion = v; }
  double GetGainLayerVdepletion() const { return gainLayerVdepletion; }
  void SetGainRegionVdepletion(double v) { gainRegionVdepletion = v; }
  double GetGainRegionVdepletion() const { return gainRegionVdepletion; }
  void Setygainlow(float v) { ygainlow = v; }
  float Getygainlow() const { return ygainlow; }
  void Setygainhigh(float v) { ygainhigh = v; }
  float Getygainhigh() const { return ygainhigh; }
  void SetGainon(bool v) { gainon = v; }
  bool GetGainon() const { return gainon; }
  void SetYGain(double v) { yGain = static_cast<float>(v); }
  double GetYGain() const { return yGain; }
  void SetDopingGLScale(float v) { dopingGLScale = v; }
  float GetDopingGLScale() const { return dopingGLScale; }
  int GetGainDoping() const { return gainDoping; }
  int GetGainShape() const { return gainShape; }
  int GetGainKind() const { return gainKind; }

  // --- E. Run, source and deposition ---------------------------------------------------------------
  void SetAlphaRange(double v) { alphaRange = v; }
  double GetAlphaRange() const { return alphaRange; }
  void SetXRayRange(double v) { xRayRange = v; }
  double GetXRayRange() const { return xRayRange; }
  void SetPrecision(int v) { precision = v; }
  int GetPrecision() const { return precision; }
  void SetSampling(double ps) { sampling = ps * 1e-12; }
  double GetSampling() const { return sampling; }
  void SetPrintSampling(int v) { printSampling = v; }
  int GetPrintSampling() const { return printSampling; }
  void SetNumberP(int v) { numberP = v; }
  int GetNumberP() const { return numberP; }
  void SetXEntry(double v) { xEntry = v; }
  double GetXEntry() const { return xEntry; }
  void SetParticleType(int v) { particleType = v; }
  int GetParticleType() const { return particleType; }
  void SetConstQFlag(bool v) { constQFlag = v; }
  bool GetConstQFlag() const { return constQFlag; }
  void SetCalibFlag(bool v) { calibFlag = v; }
  bool GetCalibFlag() const { return calibFlag; }
  void SetUniformQFlag(bool v) { uniformQFlag = v; }
  bool GetUniformQFlag() const { return uniformQFlag; }
  void SetUserUniformQFlag(bool v) { userUniformQFlag = v; }
  bool GetUserUniformQFlag() const { return userUniformQFlag; }
  void SetBField(double v) { bField = v; }
  double GetBField() const { return bField; }
  void SetT(double v) { temperature = v; }
  double GetT() const { return temperature; }
  void SetDimMaxCarriers(int v) { dimMaxCarriers = v; }
  int GetDimMaxCarriers() const { return dimMaxCarriers; }
  double GetEion() const { return eion; }
  int CallGetDetType() const { return detType; }
  int CallGetDJType() const { return djType; }
  std::uint8_t CallGetDopingBulk() const { return dopingBulk; }
  std::uint8_t CallGetDopingStrip() const { return dopingStrip; }
  bool CallGetReadOut() const { return readOut; }
  int CallGetParticleIrr() const { return particleIrr; }
  int GetParticleSource() const { return particleSource; }

  // --- F. Electronics settings and timing results ---------------------------------------------------
  void SetCDet(double v) { cDet = v; }
  double GetCDet() const { return cDet; }
  void SetLDet(double v) { lDet = v; }
  double GetLDet() const { return lDet; }
  void SetOscBW(double v) { oscBW = v; }
  double GetOscBW() const { return oscBW; }
  void SetCSAImp(double v) { csaImp = v; }
  double GetCSAImp() const { return csaImp; }
  void SetShTrans(double v) { shTrans = v; }
  double GetShTrans() const { return shTrans; }
  void SetShNoise(double v) { shNoise = v; }
  double GetShNoise() const { return shNoise; }
  void SetCSAVth(double v) { csaVth = v; }
  double GetCSAVth() const { return csaVth; }
  void SetBBImp(double v) { bbImp = v; }
  double GetBBImp() const { return bbImp; }
  void SetBBBW(double v) { bbBW = v; }
  double GetBBBW() const { return bbBW; }
  void SetBBGain(double v) { bbGain = v; }
  double GetBBGain() const { return bbGain; }
  void SetBBNoise(double v) { bbNoise = v; }
  double GetBBNoise() const { return bbNoise; }
  void SetBBVth(double v) { bbVth = v; }
  double GetBBVth() const { return bbVth; }
  void SetJitter(double v) { jitter = v; }
  double GetJitter() const { return jitter < 0 ? -jitter : jitter; }
  void SetCSATVth(double v) { csaTVth = v; }
  double GetCSATVth() const { return csaTVth; }
  void SetCSAFTVth(double v) { csaFTVth = v; }
  double GetCSAFTVth() const { return csaFTVth; }
  void SetBBTVth(double v) { bbTVth = v; }
  double GetBBTVth() const { return bbTVth; }
  void SetBBFTVth(double v) { bbFTVth = v; }
  double GetBBFTVth() const { return bbFTVth; }

  // --- G. Flags -------------------------------------------------------------------------------------
  void Setstopped(bool v) { stopped_->store(v); }
  bool Getstopped() const { return stopped_->load(std::memory_order_relaxed); }
  // The flag itself, shared by every copy, for what polls it without a settings store.
  std::shared_ptr<std::atomic<bool>> StopFlag() const { return stopped_; }
  void SetDiffusion(bool v) { diffusionOn = v; }
  bool Getdiffusionon() const { return diffusionOn; }
  void SetChargeCloud(bool v) { chargeCloud = v; }
  bool GetChargeCloud() const { return chargeCloud; }
  void SetPlotFieldHist(bool v) { plotFieldHist = v; }
  bool GetPlotFieldHist() const { return plotFieldHist; }
  void SetAbsCur(bool v) { absCurOn = v; }
  bool Getabscuron() const { return absCurOn; }
  void SetShowCur(bool v) { showCur = v; }
  bool GetShowCur() const { return showCur; }
  bool GetOscOn() const { return oscOn; }
  bool GetTL48On() const { return tl48On; }
  bool GetDN_CSAOn() const { return dnCSAOn; }
  bool GetFileNameOn() const { return fileNameOn; }
  bool GetBatchOn() const { return batchOn; }
  bool GetBatchRandomOn() const { return batchRandomOn; }
  bool GetForceGain() const { return forceGain; }
  bool GetCCEOn() const { return cceOn; }
  bool GetInitialDopRemoval() const { return initialDopRemoval; }
  bool GetAcceptorCreation() const { return acceptorCreation; }
  bool GetLnAcceptorCreation() const { return lnAcceptorCreation; }
  bool GetGainQuenching() const { return gainQuenching; }
  bool GetDJOn() const { return djOn; }
  bool GetAllOn() const { return allOn; }

  // --- Members ---------------------------------------------------------------------------------------
  // They are public so that the window's handlers and the drivers of each subsystem can write them
  // as the handlers do; physics reads them through the accessors above.

  ParameterMap parameterMap;
  std::string fileName;  // base name of the signal files of the current event

  // Form 2: copied by the drivers.
  double stepx = 0;  // um
  double stepy = 0;  // um
  double vDepl = 0;
  double biasEntry = 0;
  double vBias = 0;
  double sWidth = 0;
  int gainRecess = 0;
  double djValue = 0;
  double djehValue = 0;
  double fluence = 0;  // neq/cm^2
  double quenchCoef = 0;
  double betaElectrons = 0;
  double betaHoles = 0;
  float yGain = 0;
  double gainDepth = 0;
  double gainLength = 0;
  double gainExp = 0;
  double dopinggainlayerValue = 0;  // 1/m^3, signed
  double gainLayerVdepletion = 0;
  double gainRegionVdepletion = 0;
  float ygainlow = 0;
  float ygainhigh = 0;
  float dopingGLScale = 0;
  double eion = 0;  // eV per pair
  double alphaRange = 0;
  double xRayRange = 0;
  int precision = 0;
  double sampling = 0;  // s
  int printSampling = 0;
  int numberP = 0;
  double xEntry = 0;
  int particleType = 0;
  bool constQFlag = false;
  bool calibFlag = false;
  bool uniformQFlag = false;
  bool userUniformQFlag = false;
  double bField = 0;       // T
  double temperature = 0;  // K, the run's copy
  int dimMaxCarriers = 0;
  double cDet = 0, lDet = 0, oscBW = 0, csaImp = 0, shTrans = 0, shNoise = 0, csaVth = 0;
  double bbImp = 0, bbBW = 0, bbGain = 0, bbNoise = 0, bbVth = 0;
  double jitter = 0, csaTVth = 0, csaFTVth = 0, bbTVth = 0, bbFTVth = 0;

  // Form 3: flags.
  bool bFieldOn = false;
  bool diffusionOn = false;
  bool chargeCloud = false;
  bool plotFieldHist = false;
  bool absCurOn = false;
  bool showCur = false;
  bool gainon = false;
  bool oscOn = false;
  bool tl48On = false;
  bool dnCSAOn = false;
  bool fileNameOn = false;
  bool batchOn = false;
  bool batchRandomOn = false;
  bool forceGain = false;
  bool cceOn = false;
  bool initialDopRemoval = false;
  bool allOn = false;
  bool acceptorCreation = false;
  bool lnAcceptorCreation = false;
  bool gainQuenching = false;
  bool djOn = false;
  int overwritePending = 0;

  // Form 3: selection codes.
  int particleSource = 0;
  int detType = kSilicon;
  std::uint8_t dopingBulk = kNType;
  std::uint8_t dopingStrip = kNType;
  bool readOut = false;
  int djType = kDJLinear;
  int particleIrr = kNeutrons;
  int gainDoping = kNoImplant;
  int gainShape = kGainShapeNone;
  int gainKind = kGainOff;

 private:
  std::shared_ptr<LiveValues> live_;
  std::shared_ptr<std::atomic<bool>> stopped_;
  std::shared_ptr<vq::Display> display_;
};

// The most probable number of electron-hole pairs per micrometre of silicon crossed along a path of
// t micrometres, as the window's particle entry proposes it.
int MostProbablePairsPerMicron(double thickness, double angleDegrees);
