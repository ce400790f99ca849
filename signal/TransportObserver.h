#pragma once
// What an event shows while it runs, attached to the run from outside: the window attaches the
// drawing of its pages (the motion display, the gain texts on the drift map, the pairs histogram,
// the currents plot, the electronics pads and the result labels); tests attach a recorder or
// nothing. The transport hands out copies and never reads anything back, so an event's currents are
// the same with or without an observer. Every hook does nothing unless overridden.

#include <span>
#include <vector>

class Potentials;
struct CurrentPhaseResult;
struct ElectronicsResult;
struct EventSetup;
struct RunSnapshot;

// A carrier's position after one step [um]; type 0 an electron, 1 a hole.
struct CarrierPoint {
  double x, y;
  int type;
};

class TransportObserver {
 public:
  virtual ~TransportObserver() = default;

  // Before the time loop of an event (not for the current pulse).
  virtual void EventStarted(const Potentials& /*grid*/, const RunSnapshot& /*run*/, const EventSetup& /*event*/) {}
  // Whether the positions of every step are wanted.
  virtual bool WantsMotion() const { return false; }
  // The carriers moved in step n, each standing for pairsPerCarrier real ones.
  virtual void Motion(int /*step*/, double /*timeS*/, std::span<const CarrierPoint> /*points*/,
                      int /*pairsPerCarrier*/) {}
  // After the loop: the field of the charge cloud [V/m] in the grid's cells (index row x columns +
  // column), nonzero only in the cells listed.
  virtual void CloudField(const std::vector<int>& /*cells*/, const std::vector<float>& /*field*/, int /*columns*/) {}
  // After the loop, when the loop's currents are complete.
  virtual void LoopEnded(const EventSetup& /*event*/) {}
  // The gain of the event: simulated (and, when it is forced, the same line tells so), with the
  // collected charge [C].
  virtual void GainFound(double /*gain*/, double /*chargeC*/, bool /*forced*/) {}
  // The event ran to its end: its resampled currents and charges, and with the electronics on their
  // outputs (null with them off).
  virtual void EventCompleted(const CurrentPhaseResult& /*result*/, const ElectronicsResult* /*electronics*/,
                              const RunSnapshot& /*run*/, const EventSetup& /*event*/) {}
};
