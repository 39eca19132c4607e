#include "model/binary_parameters.h"

#include <cmath>
#include <span>

#include "model/constants.h"

namespace vantorel::model {

namespace {

// The gas constant in cal/(mol K), for parameters published in cal/mol.
constexpr double kGasConstantCalories = kGasConstant / 4.184;

struct KijEntry {
    std::string_view casI, casJ;
    double pengRobinson, soaveRedlichKwong;
};

// k_ij of Peng-Robinson and of SRK, each equation fitted on its own to the
// same measurements: H. Knapp, R. Doering, L. Oellrich, U. Ploecker,
// J. M. Prausnitz, Vapor-Liquid Equilibria for Mixtures of Low Boiling
// Substances, DECHEMA Chemistry Data Series Vol. VI, Frankfurt, 1982. The
// first eight are the collection's values for the pair; the others are the
// data set of the page named (the widest temperature range where it gives
// several), as ChemSep's interaction-parameter files reproduce them
// ("DECHEMA Peng-Robinson EOS data", "DECHEMA Soave-Redlich-Kwong EOS
// data", ChemSep 8, H. Kooijman, R. Taylor). The carbon dioxide and
// hydrocarbon pairs of the first eight also stand, with the same SRK values,
// in SimSci's PRO/II SRK databank; each pair gives SRK bubble pressures within
// 0.5 % of Peng-Robinson's with its own k_ij (tests/model/thermo_models_test.cpp).
constexpr KijEntry kKij[] = {
    {"74-82-8", "124-38-9", 0.0919, 0.0933},     // methane - carbon dioxide
    {"74-82-8", "7727-37-9", 0.0311, 0.0278},    // methane - nitrogen
    {"7727-37-9", "124-38-9", -0.0170, -0.0315}, // nitrogen - carbon dioxide
    {"74-84-0", "124-38-9", 0.1322, 0.1363},     // ethane - carbon dioxide
    {"74-98-6", "124-38-9", 0.1241, 0.1289},     // propane - carbon dioxide
    {"74-82-8", "74-84-0", -0.0026, -0.0078},    // methane - ethane
    {"74-82-8", "74-98-6", 0.0140, 0.0090},      // methane - propane
    {"7727-37-9", "74-84-0", 0.0515, 0.0407},    // nitrogen - ethane
    // nitrogen with
    {"7727-37-9", "74-98-6", 0.0878, 0.0793},    // propane, p. 322
    {"7727-37-9", "75-28-5", 0.1033, 0.0944},    // isobutane, p. 330
    {"7727-37-9", "106-97-8", 0.0711, 0.0900},   // n-butane, p. 333
    {"7727-37-9", "109-66-0", 0.1000, 0.0878},   // n-pentane, p. 338
    {"7727-37-9", "110-54-3", 0.1496, 0.1496},   // n-hexane, p. 341
    {"7727-37-9", "71-43-2", 0.1641, 0.1530},    // benzene, p. 343
    {"7727-37-9", "142-82-5", 0.1441, 0.1422},   // n-heptane, p. 344
    {"7727-37-9", "124-18-5", 0.1122, 0.1033},   // n-decane, p. 349
    {"7727-37-9", "74-85-1", 0.0856, 0.0798},    // ethylene, p. 298
    {"7727-37-9", "115-07-1", 0.0900, 0.0900},   // propylene, p. 320
    {"7727-37-9", "7783-06-4", 0.1652, 0.1652},  // hydrogen sulfide, p. 318
    {"7727-37-9", "630-08-0", 0.0300, 0.0367},   // carbon monoxide, p. 267
    {"7727-37-9", "7440-37-1", -0.0004, 0.0011}, // argon, p. 271
    {"7727-37-9", "7782-44-7", -0.0144, -0.0137}, // oxygen, p. 279
    // carbon dioxide with
    {"124-38-9", "75-28-5", 0.1300, 0.1430},     // isobutane, p. 601
    {"124-38-9", "106-97-8", 0.1352, 0.1444},    // n-butane, p. 607
    {"124-38-9", "109-66-0", 0.1252, 0.1367},    // n-pentane, p. 617
    {"124-38-9", "110-54-3", 0.1100, 0.1178},    // n-hexane, p. 625
    {"124-38-9", "71-43-2", 0.0774, 0.0767},     // benzene, p. 627
    {"124-38-9", "110-82-7", 0.1052, 0.1289},    // cyclohexane, p. 629
    {"124-38-9", "142-82-5", 0.1000, 0.1100},    // n-heptane, p. 631
    {"124-38-9", "108-88-3", 0.1056, 0.1130},    // toluene, p. 636
    {"124-38-9", "124-18-5", 0.1141, 0.1304},    // n-decane, p. 638
    {"124-38-9", "74-85-1", 0.0541, 0.0530},     // ethylene, p. 516
    {"124-38-9", "115-07-1", 0.0933, 0.0944},    // propylene, p. 587
    {"124-38-9", "7783-06-4", 0.0978, 0.0989},   // hydrogen sulfide, p. 581
    {"124-38-9", "7732-18-5", 0.0952, 0.1000},   // water, 383-623 K, p. 635
    {"124-38-9", "67-56-1", 0.0583, 0.0496},     // methanol, 298-313 K, p. 623
    // hydrogen sulfide with
    {"7783-06-4", "74-84-0", 0.0952, 0.0896},    // ethane, p. 535
    {"7783-06-4", "74-98-6", 0.0878, 0.0885},    // propane, p. 644
    {"7783-06-4", "75-28-5", 0.0474, 0.0511},    // isobutane, p. 645
    {"7783-06-4", "109-66-0", 0.0630, 0.0689},   // n-pentane, p. 647
    {"7783-06-4", "124-18-5", 0.0333, 0.0452},   // n-decane, p. 652
    {"7783-06-4", "7732-18-5", 0.0394, 0.0074},  // water, p. 648
    {"7783-06-4", "630-08-0", 0.0544, 0.0367},   // carbon monoxide, p. 356
    // methane with
    {"74-82-8", "106-97-8", 0.0185, 0.0100},     // n-butane, 178-411 K, p. 425
    {"74-82-8", "75-28-5", 0.0256, 0.0241},      // isobutane, p. 419
    {"74-82-8", "109-66-0", 0.0230, 0.0180},     // n-pentane, p. 438
    {"74-82-8", "110-54-3", 0.0400, 0.0367},     // n-hexane, p. 453
    {"74-82-8", "71-43-2", 0.0807, 0.0800},      // benzene, p. 463
    {"74-82-8", "110-82-7", 0.0389, 0.0333},     // cyclohexane, p. 466
    {"74-82-8", "142-82-5", 0.0300, 0.0274},     // n-heptane, 277-511 K, p. 471
    {"74-82-8", "108-88-3", 0.0970, 0.0978},     // toluene, p. 474
    {"74-82-8", "111-65-9", 0.0496, 0.0448},     // n-octane, p. 477
    {"74-82-8", "124-18-5", 0.0411, 0.0400},     // n-decane, 311-511 K, p. 486
    {"74-82-8", "74-85-1", 0.0244, 0.0211},      // ethylene, p. 383
    {"74-82-8", "115-07-1", 0.0330, 0.0289},     // propylene, p. 412
    {"74-82-8", "630-08-0", 0.0300, 0.0322},     // carbon monoxide, p. 353
    // the light hydrocarbons with each other
    {"74-84-0", "74-98-6", 0.0011, -0.0022},     // ethane - propane, p. 539
    {"74-84-0", "106-97-8", 0.0089, 0.0052},     // ethane - n-butane, p. 544
    {"74-84-0", "75-28-5", -0.0067, -0.0100},    // ethane - isobutane, p. 542
    {"74-84-0", "109-66-0", 0.0078, 0.0056},     // ethane - n-pentane, p. 550
    {"74-84-0", "71-43-2", 0.0322, 0.0278},      // ethane - benzene, p. 561
    {"74-85-1", "74-84-0", 0.0078, 0.0100},      // ethylene - ethane, 169-273 K, p. 507
    {"74-98-6", "106-97-8", 0.0033, 0.0},        // propane - n-butane, p. 666
    {"74-98-6", "75-28-5", -0.0078, -0.0100},    // propane - isobutane, p. 663
    {"115-07-1", "74-98-6", 0.0074, 0.0037},     // propylene - propane, 261-361 K, p. 657
    // water with
    {"7664-41-7", "7732-18-5", -0.2552, -0.2700}, // ammonia, p. 690
    {"67-56-1", "7732-18-5", -0.0778, -0.0789},  // methanol, p. 730
};

struct ActivityEntry {
    std::string_view casI, casJ;
    ActivityParameters parameters;
};

// NRTL in cal/mol published as tau_ij = b_ij / (R T): b in K is b / R.
constexpr ActivityParameters nrtlFromCalories(double bij, double bji, double alpha) {
    return {0.0, 0.0, bij / kGasConstantCalories, bji / kGasConstantCalories, alpha};
}

const ActivityEntry kNrtl[] = {
    // ethanol - water: Aspen Plus APV VLE-IG binary databank (NRTL, as
    // reproduced throughout the distillation literature); the model puts
    // the azeotrope at x = 0.895 and 351.30 K at 101.325 kPa (measured:
    // 0.894, 351.3 K).
    {"64-17-5", "7732-18-5", {-0.8009, 3.4578, 246.18, -586.0809, 0.3}},
    // methanol - water: J. Gmehling, U. Onken, Vapor-Liquid Equilibrium Data
    // Collection, DECHEMA Chemistry Data Series Vol. I/1, 1977, at
    // 760 mmHg: A12 = -253.88, A21 = 845.21 cal/mol, alpha = 0.2994.
    {"67-56-1", "7732-18-5", nrtlFromCalories(-253.88, 845.21, 0.2994)},
    // 1-propanol - water: J. M. Smith, H. C. Van Ness, M. M. Abbott,
    // Introduction to Chemical Engineering Thermodynamics, 7th ed., 2005,
    // Chapter 12: b12 = 500.40, b21 = 1636.57 cal/mol, alpha = 0.5081.
    {"71-23-8", "7732-18-5", nrtlFromCalories(500.40, 1636.57, 0.5081)},
    // Gmehling, Onken et al. (above), Vol. I, NRTL fitted to isobaric data at
    // one atmosphere, A12 and A21 in cal/mol, as ChemSep's interaction-
    // parameter file reproduces them ("DECHEMA NRTL data @ 1atm", ChemSep 8,
    // H. Kooijman, R. Taylor), with the part and page of each:
    // Part 1a, aqueous-organic systems:
    {"7732-18-5", "67-64-1", nrtlFromCalories(1324.9767, 814.1435, 0.5663)},  // water - acetone
    {"7732-18-5", "78-93-3", nrtlFromCalories(653.9718, 1883.6007, 0.3607)},  // water - methyl ethyl ketone, p. 277
    {"141-78-6", "7732-18-5", nrtlFromCalories(1285.988, 1606.082, 0.4393)},  // ethyl acetate - water, p. 304
    {"7732-18-5", "71-36-3", nrtlFromCalories(2633.6951, 504.0381, 0.4447)},  // water - 1-butanol, p. 336
    // Part 2a, alcohols:
    {"67-56-1", "64-17-5", nrtlFromCalories(67.2902, -70.5092, 0.3009)},  // methanol - ethanol, p. 55
    {"67-56-1", "71-43-2", nrtlFromCalories(761.7553, 1094.8556, 0.4893)},  // methanol - benzene, p. 232
    {"67-56-1", "110-82-7", nrtlFromCalories(1313.9316, 1862.4639, 0.441)},  // methanol - cyclohexane, p. 243
    {"67-56-1", "108-88-3", nrtlFromCalories(884.023, 1008.0037, 0.4064)},  // methanol - toluene, p. 269
    {"64-17-5", "67-66-3", nrtlFromCalories(-285.3881, 1289.2198, 0.2909)},  // ethanol - chloroform, p. 285
    {"64-17-5", "67-64-1", nrtlFromCalories(375.3497, 45.3706, 0.3006)},  // ethanol - acetone, p. 323
    {"64-17-5", "78-93-3", nrtlFromCalories(437.1923, 33.6363, 0.3022)},  // ethanol - methyl ethyl ketone, p. 342
    {"64-17-5", "71-43-2", nrtlFromCalories(255.3591, 1047.1959, 0.297)},  // ethanol - benzene, p. 405
    {"64-17-5", "110-82-7", nrtlFromCalories(761.7739, 1393.7993, 0.4376)},  // ethanol - cyclohexane, p. 441
    {"64-17-5", "108-88-3", nrtlFromCalories(542.4128, 772.4394, 0.2937)},  // ethanol - toluene, p. 470
    {"64-17-5", "142-82-5", nrtlFromCalories(1114.2947, 1305.9242, 0.4758)},  // ethanol - n-heptane, p. 489
    {"64-17-5", "106-42-3", nrtlFromCalories(1020.8405, 889.3461, 0.618)},  // ethanol - p-xylene, p. 500
    // Part 2c, alcohols and phenols:
    {"67-56-1", "56-23-5", nrtlFromCalories(378.8254, 1430.7379, 0.2892)},  // methanol - carbon tetrachloride, p. 18
    {"67-66-3", "67-56-1", nrtlFromCalories(1414.2712, -141.803, 0.2949)},  // chloroform - methanol, p. 25
    {"75-09-2", "67-56-1", nrtlFromCalories(1560.0282, 441.3372, 0.6234)},  // dichloromethane - methanol, p. 26
    {"67-56-1", "64-19-7", nrtlFromCalories(16.6465, -217.1261, 0.3051)},  // methanol - acetic acid, p. 46
    {"67-64-1", "67-56-1", nrtlFromCalories(184.2662, 226.558, 0.3009)},  // acetone - methanol, p. 78
    {"67-56-1", "71-23-8", nrtlFromCalories(24.9003, 9.5349, 0.3011)},  // methanol - 1-propanol, p. 96
    {"67-56-1", "78-93-3", nrtlFromCalories(307.4271, 217.9098, 0.3003)},  // methanol - methyl ethyl ketone, p. 106
    {"67-56-1", "141-78-6", nrtlFromCalories(345.5416, 420.7355, 0.2962)},  // methanol - ethyl acetate, p. 117
    {"106-97-8", "67-56-1", nrtlFromCalories(1440.1498, 1053.7716, 0.4647)},  // n-butane - methanol, p. 126
    {"67-56-1", "71-36-3", nrtlFromCalories(793.8173, -486.3299, 0.2483)},  // methanol - 1-butanol, p. 127
    {"67-56-1", "108-90-7", nrtlFromCalories(857.0852, 1348.0903, 0.4707)},  // methanol - chlorobenzene, p. 174
    {"67-56-1", "110-54-3", nrtlFromCalories(1619.3829, 1622.2911, 0.4365)},  // methanol - n-hexane, p. 224
    {"67-56-1", "108-87-2", nrtlFromCalories(1444.585, 1719.4586, 0.4397)},  // methanol - methylcyclohexane, p. 242
    {"67-56-1", "142-82-5", nrtlFromCalories(1500.2043, 1519.3346, 0.4277)},  // methanol - n-heptane, p. 243
    {"67-56-1", "100-41-4", nrtlFromCalories(1080.1231, 1038.1572, 0.4251)},  // methanol - ethylbenzene, p. 245
    {"67-56-1", "106-42-3", nrtlFromCalories(974.6545, 851.107, 0.2921)},  // methanol - p-xylene, p. 247
    {"67-56-1", "111-65-9", nrtlFromCalories(1681.6918, 1511.4353, 0.4381)},  // methanol - n-octane, p. 249
    {"75-09-2", "64-17-5", nrtlFromCalories(1332.8036, -153.0761, 0.3057)},  // dichloromethane - ethanol, p. 284
    {"64-17-5", "64-19-7", nrtlFromCalories(-34.1971, -190.7763, 0.305)},  // ethanol - acetic acid, p. 293
    {"64-17-5", "67-63-0", nrtlFromCalories(690.1392, -529.3472, 0.3125)},  // ethanol - 2-propanol, p. 317
    {"141-78-6", "64-17-5", nrtlFromCalories(305.6041, 330.5105, 0.2988)},  // ethyl acetate - ethanol, p. 338
    {"109-66-0", "64-17-5", nrtlFromCalories(1183.3812, 412.7546, 0.2886)},  // n-pentane - ethanol, p. 376
    {"64-17-5", "108-90-7", nrtlFromCalories(645.7829, 1383.711, 0.5229)},  // ethanol - chlorobenzene, p. 380
    {"110-54-3", "64-17-5", nrtlFromCalories(1218.1065, 575.2985, 0.2882)},  // n-hexane - ethanol, p. 437
    {"64-17-5", "100-41-4", nrtlFromCalories(801.7191, 1006.8831, 0.4962)},  // ethanol - ethylbenzene, p. 460
    {"64-17-5", "111-65-9", nrtlFromCalories(1206.8097, 1385.3721, 0.4717)},  // ethanol - n-octane, p. 466
    {"56-23-5", "71-23-8", nrtlFromCalories(1537.6384, 537.2439, 0.631)},  // carbon tetrachloride - 1-propanol, p. 472
    {"71-23-8", "64-19-7", nrtlFromCalories(256.8999, -327.5173, 0.3044)},  // 1-propanol - acetic acid, p. 479
    {"67-63-0", "71-23-8", nrtlFromCalories(167.2501, -175.2928, 0.3057)},  // 2-propanol - 1-propanol, p. 488
    {"78-93-3", "71-23-8", nrtlFromCalories(148.867, 213.3829, 0.3016)},  // methyl ethyl ketone - 1-propanol, p. 496
    {"71-23-8", "108-90-7", nrtlFromCalories(456.2867, 538.5114, 0.2946)},  // 1-propanol - chlorobenzene, p. 527
    {"71-43-2", "71-23-8", nrtlFromCalories(874.2419, 285.7774, 0.2899)},  // benzene - 1-propanol, p. 537
    {"110-82-7", "71-23-8", nrtlFromCalories(1707.7883, 353.2705, 0.5914)},  // cyclohexane - 1-propanol, p. 542
    {"110-54-3", "71-23-8", nrtlFromCalories(1092.147, 480.674, 0.294)},  // n-hexane - 1-propanol, p. 550
    {"71-23-8", "142-82-5", nrtlFromCalories(1198.972, 1377.2975, 0.5193)},  // 1-propanol - n-heptane, p. 573
    {"71-23-8", "100-41-4", nrtlFromCalories(563.6173, 475.5966, 0.2921)},  // 1-propanol - ethylbenzene, p. 574
    {"71-23-8", "111-65-9", nrtlFromCalories(1109.304, 334.2112, 0.2907)},  // 1-propanol - n-octane, p. 576
    {"71-23-8", "124-18-5", nrtlFromCalories(945.3159, 520.2926, 0.2895)},  // 1-propanol - n-decane, p. 577
    // Parts 3+4, aldehydes, ketones and ethers:
    {"67-64-1", "67-66-3", nrtlFromCalories(-651.1909, 301.8389, 0.3054)},  // acetone - chloroform, p. 92
    {"67-64-1", "71-43-2", nrtlFromCalories(-396.4935, 886.5703, 0.2971)},  // acetone - benzene, p. 195
    {"67-64-1", "110-82-7", nrtlFromCalories(429.8705, 727.649, 0.2925)},  // acetone - cyclohexane, p. 213
    {"67-64-1", "108-88-3", nrtlFromCalories(-247.9492, 727.5102, 0.295)},  // acetone - toluene, p. 236
    {"78-93-3", "71-43-2", nrtlFromCalories(-644.8573, 898.3999, 0.1563)},  // methyl ethyl ketone - benzene, p. 291
    {"78-93-3", "110-82-7", nrtlFromCalories(605.7381, 235.4493, 0.2963)},  // methyl ethyl ketone - cyclohexane, p. 297
    {"78-93-3", "108-88-3", nrtlFromCalories(503.0737, -181.5533, 0.2996)},  // methyl ethyl ketone - toluene, p. 308
    // Part 7, aromatic hydrocarbons:
    {"67-66-3", "71-43-2", nrtlFromCalories(176.8791, -288.2136, 0.3061)},  // chloroform - benzene, p. 72
    {"71-43-2", "108-88-3", nrtlFromCalories(60.198, -51.0865, 0.3019)},  // benzene - toluene, p. 282
    {"71-43-2", "106-42-3", nrtlFromCalories(-50.2635, 14.218, 0.3056)},  // benzene - p-xylene, p. 310
    {"108-88-3", "67-66-3", nrtlFromCalories(-583.6169, 629.2214, 0.2974)},  // toluene - chloroform, p. 352
    {"108-88-3", "106-42-3", nrtlFromCalories(226.4602, -241.7457, 0.2874)},  // toluene - p-xylene, p. 444
    {"56-23-5", "71-43-2", nrtlFromCalories(-4.9421, 84.0212, 0.3055)},  // carbon tetrachloride - benzene, p. 58
    {"71-43-2", "108-90-7", nrtlFromCalories(700.4097, -450.6274, 0.3251)},  // benzene - chlorobenzene, p. 251
    {"71-43-2", "100-41-4", nrtlFromCalories(-70.8372, 57.0902, 0.3034)},  // benzene - ethylbenzene, p. 306
    {"56-23-5", "108-88-3", nrtlFromCalories(-69.681, 95.3839, 0.3041)},  // carbon tetrachloride - toluene, p. 351
    {"108-88-3", "108-90-7", nrtlFromCalories(-40.5158, 15.0972, 0.3037)},  // toluene - chlorobenzene, p. 417
    {"108-88-3", "100-41-4", nrtlFromCalories(663.0837, -482.5109, 0.3005)},  // toluene - ethylbenzene, p. 443
    {"56-23-5", "100-41-4", nrtlFromCalories(-172.3762, 122.4657, 0.3034)},  // carbon tetrachloride - ethylbenzene, p. 464
    {"108-90-7", "100-41-4", nrtlFromCalories(357.7079, -307.8057, 0.3076)},  // chlorobenzene - ethylbenzene, p. 469
    {"56-23-5", "106-42-3", nrtlFromCalories(-192.9687, 121.7193, 0.3044)},  // carbon tetrachloride - p-xylene, p. 498
    {"108-90-7", "106-42-3", nrtlFromCalories(-395.6312, 359.7555, 0.3055)},  // chlorobenzene - p-xylene, p. 508
};

// Wilson published as Lambda_ij = (V_j / V_i) exp(-a_ij / (R T)), a in
// cal/mol, V in cm3/mol: ln Lambda_ij = ln(V_j / V_i) - (a_ij / R) / T.
ActivityParameters wilsonFromCalories(double aij, double aji, double vi, double vj) {
    return {std::log(vj / vi), std::log(vi / vj), -aij / kGasConstantCalories, -aji / kGasConstantCalories, 0.0};
}

const ActivityEntry kWilson[] = {
    // 1-propanol - water: Smith, Van Ness, Abbott (above), Chapter 12:
    // a12 = 775.48, a21 = 1351.90 cal/mol, V1 = 75.14, V2 = 18.07 cm3/mol.
    {"71-23-8", "7732-18-5", wilsonFromCalories(775.48, 1351.90, 75.14, 18.07)},
    // Gmehling, Onken et al. (above), Vol. I, Wilson fitted to isobaric data
    // at one atmosphere, as ChemSep's interaction-parameter file reproduces
    // them (H. Kooijman, R. Taylor) and the thermo package (C. Bell) gives
    // them converted to ln Lambda_ij = a_ij + b_ij / T with the compounds'
    // liquid volumes of that file, b in K ("Wilson original T",
    // ChemSep/wilson.json): the part and page are not in that form.
    {"67-64-1", "7732-18-5", {-1.4077724207419025, 1.4077724207419027, -221.2354357073974, -707.2700221371804, 0.0}},  // acetone - water
    {"67-64-1", "56-23-5", {0.2742664595926105, -0.2742664595926106, -327.9783631531556, 6.375791489429362, 0.0}},  // acetone - carbon tetrachloride
    {"71-43-2", "56-23-5", {0.08291555694691304, -0.08291555694691308, -17.106746753477143, -23.904638787605272, 0.0}},  // benzene - carbon tetrachloride
    {"64-17-5", "7732-18-5", {-1.1769274893976625, 1.1769274893976625, -192.38082765657816, -480.8011032813958, 0.0}},  // ethanol - water
    {"67-56-1", "7732-18-5", {-0.8121852199549232, 0.8121852199549232, -103.31097022729662, -242.6323302717649, 0.0}},  // methanol - water
    {"7732-18-5", "64-19-7", {1.1590730226568213, -1.1590730226568213, -403.0945467819566, -3.570594199940493, 0.0}},  // water - acetic acid
    {"67-63-0", "7732-18-5", {-1.448381062348813, 1.448381062348813, -220.3995377403026, -623.4872910585569, 0.0}},  // 2-propanol - water
    {"78-93-3", "7732-18-5", {-1.6078492617548301, 1.60784926175483, -3427.6009979259443, -950.5066687467239, 0.0}},  // methyl ethyl ketone - water
    {"141-78-6", "7732-18-5", {-1.6969001842094147, 1.6969001842094147, -876.5707865337442, -1196.6341102884046, 0.0}},  // ethyl acetate - water
    {"7732-18-5", "71-36-3", {1.6273532275549796, -1.6273532275549796, -787.6052968357103, -910.7624906348981, 0.0}},  // water - 1-butanol
    {"67-56-1", "56-23-5", {0.86985366037959, -0.86985366037959, -947.4779413404549, -48.8857648012711, 0.0}},  // methanol - carbon tetrachloride
    {"67-56-1", "64-19-7", {0.34688780270189795, -0.346887802701898, 47.110506930994156, 33.97124362352798, 0.0}},  // methanol - acetic acid
    {"67-56-1", "71-23-8", {0.6103840232013877, -0.6103840232013876, -75.58644228285557, 17.050033912051834, 0.0}},  // methanol - 1-propanol
    {"67-56-1", "78-93-3", {0.7956640417999069, -0.7956640417999068, -386.22250161890327, 109.49654473306346, 0.0}},  // methanol - methyl ethyl ketone
    {"67-56-1", "141-78-6", {0.8847149642544915, -0.8847149642544915, -508.7067902578964, 93.52657090576002, 0.0}},  // methanol - ethyl acetate
    {"67-56-1", "71-36-3", {0.8151680076000563, -0.8151680076000564, -99.98740649635067, -49.8256782459401, 0.0}},  // methanol - 1-butanol
    {"67-56-1", "110-82-7", {0.9837682236915041, -0.9837682236915041, -1187.1483717599995, -374.04725597176065, 0.0}},  // methanol - cyclohexane
    {"67-56-1", "110-54-3", {1.1712360478275103, -1.1712360478275103, -1280.4705852132056, -583.3021919914795, 0.0}},  // methanol - n-hexane
    {"67-56-1", "108-88-3", {0.9651315524506067, -0.9651315524506068, -903.1049989936473, -140.99989912040678, 0.0}},  // methanol - toluene
    {"64-17-5", "64-19-7", {-0.017854466740841325, 0.017854466740841263, 92.36851179331931, 19.316031471396776, 0.0}},  // ethanol - acetic acid
    {"64-17-5", "67-63-0", {0.2714535729511503, -0.2714535729511504, 130.31825937064187, -240.1095901064289, 0.0}},  // ethanol - 2-propanol
    {"64-17-5", "78-93-3", {0.43092177235716744, -0.43092177235716744, -349.2758718596571, 75.38117903514141, 0.0}},  // ethanol - methyl ethyl ketone
    {"64-17-5", "141-78-6", {0.5199726948117521, -0.519972694811752, -337.9415563749443, -1.004627476676936, 0.0}},  // ethanol - ethyl acetate
    {"64-17-5", "71-43-2", {0.42219583398993754, -0.4221958339899375, -704.4710647699068, -104.33919870009464, 0.0}},  // ethanol - benzene
    {"64-17-5", "110-82-7", {0.6190259542487647, -0.6190259542487647, -1064.7774584819035, -236.2707295731802, 0.0}},  // ethanol - cyclohexane
    {"64-17-5", "110-54-3", {0.8064937783847709, -0.8064937783847709, -973.3349712741287, -217.59781266559486, 0.0}},  // ethanol - n-hexane
    {"64-17-5", "108-88-3", {0.6003892830078674, -0.6003892830078674, -783.2347345433669, -105.93873230927382, 0.0}},  // ethanol - toluene
    {"64-17-5", "142-82-5", {0.9194911215818257, -0.9194911215818257, -1038.5526253911955, -231.395085835064, 0.0}},  // ethanol - n-heptane
};

}  // namespace

std::optional<double> builtInKij(CubicEquation equation, std::string_view casI, std::string_view casJ) {
    for (const KijEntry& e : kKij) {
        if ((e.casI == casI && e.casJ == casJ) || (e.casI == casJ && e.casJ == casI))
            return equation == CubicEquation::pengRobinson ? e.pengRobinson : e.soaveRedlichKwong;
    }
    return std::nullopt;
}

std::optional<ActivityParameters> builtInActivityParameters(ActivityEquation equation, std::string_view casI,
                                                            std::string_view casJ) {
    const auto find = [&](const auto& table) -> std::optional<ActivityParameters> {
        for (const ActivityEntry& e : table) {
            if (e.casI == casI && e.casJ == casJ) return e.parameters;
            if (e.casI == casJ && e.casJ == casI) {
                const ActivityParameters& p = e.parameters;
                return ActivityParameters{p.aji, p.aij, p.bji, p.bij, p.alpha};
            }
        }
        return std::nullopt;
    };
    return equation == ActivityEquation::nrtl ? find(kNrtl) : find(kWilson);
}

}  // namespace vantorel::model
