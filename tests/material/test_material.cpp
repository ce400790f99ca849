// The material constants: the thin-silicon law against its published numbers, and the pair energies
// against the band gaps they must exceed.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "material/Material.h"

namespace {

using material::kDiamond;
using material::kSilicon;
using material::kSiliconCarbide;

TEST(Material, CodesNameTheirMaterials) {
  EXPECT_EQ(material::MaterialOf(0), &kSilicon);
  EXPECT_EQ(material::MaterialOf(1), &kDiamond);
  EXPECT_EQ(material::MaterialOf(2), &kSiliconCarbide);
  EXPECT_EQ(material::MaterialOf(3), nullptr);
  EXPECT_EQ(material::MaterialOf(-1), nullptr);
  // Silicon carbide deposits as silicon: the loss data and the pair energy are silicon's.
  EXPECT_EQ(material::EnergyLossMaterialOf(0), &kSilicon);
  EXPECT_EQ(material::EnergyLossMaterialOf(1), &kDiamond);
  EXPECT_EQ(material::EnergyLossMaterialOf(2), &kSilicon);
  EXPECT_EQ(material::EnergyLossMaterialOf(3), nullptr);
}

// Klein's rule, eps = 2.8 E_gap + (0.5 to 1.0) eV (C. A. Klein, J. Appl. Phys. 39 (1968) 2029): a pair
// costs two to four band gaps, never less than one (a 5 eV pair in diamond, whose gap is 5.47 eV,
// would make charge from nothing).
TEST(Material, PairEnergiesFollowTheBandGaps) {
  for (const material::Material* m : {&kSilicon, &kDiamond, &kSiliconCarbide}) {
    SCOPED_TRACE(m->name);
    EXPECT_GT(m->pairEnergyEv, 2 * m->bandGapEv);
    EXPECT_LT(m->pairEnergyEv, 4 * m->bandGapEv);
  }
}

// Most probable loss and FWHM in pairs per um at 3.6 eV (13.6 eV for diamond), for the path lengths
// of the program's thicknesses (424.26 um is 300 um at 45 degrees).
TEST(Material, ThinSiliconLawGivesItsPublishedPairs) {
  struct Case {
    double path;
    double pairEnergy;
    double mpv, fwhm;  // pairs per um
  };
  const Case cases[] = {
      {300, kSilicon.pairEnergyEv, 77.778, 29.134}, {200, kSilicon.pairEnergyEv, 74.737, 31.468},
      {50, kSilicon.pairEnergyEv, 64.340, 40.950},  {424.26, kSilicon.pairEnergyEv, 80.378, 27.278},
      {300, kDiamond.pairEnergyEv, 20.588, 7.712},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " um at " << c.pairEnergy << " eV");
    EXPECT_NEAR(material::ThinSiliconMostProbableLoss(c.path) * 1000 / c.pairEnergy, c.mpv, 1e-3);
    EXPECT_NEAR(material::ThinSiliconLossWidth(c.path) * 1000 / c.pairEnergy, c.fwhm, 1e-3);
  }
  EXPECT_NEAR(material::ThinSiliconMostProbableLoss(300), 0.28000, 1e-5);  // keV/um
}

}  // namespace
