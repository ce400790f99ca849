#pragma once
// One tracked charge carrier of an event, and the Lorentz angles stored per carrier.
//
// The carrier array of an event: with N the pair-slot count that deposition stores in the grid
// (Potentials::Setmipcharge), the electron of pair i is in slot i and its hole in slot N + i; pairs
// made by impact ionisation follow from slot 2N on, an electron and then its hole. One tracked
// carrier stands for GetPrecision() real ones. Every function that writes the array takes it as a
// span and never writes past its end.

#include <span>

#include "settings/Settings.h"

class Potentials;

// The state names of a carrier record (CarrierState of the settings store): a slot that holds no
// carrier is kUnused.
inline constexpr CarrierState kUnused = kEmptySlot;

class Carriers {
 public:
  Carriers() = default;
  ~Carriers() = default;

  void Setx(double v) { x = v; }
  void Sety(double v) { y = v; }
  double Getx() const { return x; }
  double Gety() const { return y; }
  void Setinside(int v) { inside = v; }
  int Getinside() const { return inside; }
  void Setetheta(double v) { etheta = v; }
  void Seththeta(double v) { htheta = v; }
  double Getetheta() const { return etheta; }
  double Geththeta() const { return htheta; }
  void SetGainPart(bool v) { GainPart = v; }
  bool GetGainPart() const { return GainPart; }
  void SetVx(double v) { Vx = v; }
  void SetVy(double v) { Vy = v; }
  double GetVx() const { return Vx; }
  double GetVy() const { return Vy; }
  void SetCharge(int v) { charge = v; }
  int GetCharge() const { return charge; }
  void SetLeftovergain(double v) { leftovergain = v; }
  double GetLeftovergain() const { return leftovergain; }

 private:
  double x = 0;       // um, across the strips
  double y = 0;       // um, from the back face
  int inside = kUnused;
  double etheta = 0;  // rad
  double htheta = 0;  // rad
  int charge = 0;     // -1 electron, +1 hole
  double Vx = 0;      // m/s, of the last step
  double Vy = 0;      // m/s
  bool GainPart = false;
  double leftovergain = 0;
};

// Stores the electron Lorentz angle atan(-1.15 mu_e B) in the electron slots 0..N-1 and the hole
// angle atan(0.72 mu_h B) in the hole slots N..2N-1, N being the grid's pair-slot count (held to
// what the array can hold). B in tesla, T in kelvin, fluence in neq/cm^2.
void SetLorentz(const Potentials& grid, std::span<Carriers> carriers, double B, double T, int det, double fluence);
