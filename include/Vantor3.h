#pragma once

#include "Core/Noise/ErrorFactories.h"
#include "Core/Noise/Karus.h"
#include "Core/Noise/NoiseModel.h"
#include "Core/Noise/NoiseUtils.h"
#include "Core/Noise/QuantumError.h"
#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/Operation.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"
#include "Core/QuantumCircuit/VantorOptions.h"
#include "Core/Utilities/ErrorReport.h"
#include "Core/Utilities/Utils.h"
