#pragma once

#include "Core/QuantumCircuit/QuantumGate/CreateGate.h"
#include "Core/QuantumCircuit/QuantumGate/GateType.h"
#include "Core/QuantumCircuit/QuantumGate/Operation.h"
#include "Core/QuantumCircuit/QuantumGate/QGate.h"
#include "Core/QuantumCircuit/QuantumGate/QGateFactories.h"
#include "Core/QuantumCircuit/QuantumGate/QGateImplementation.h"
#include "Core/QuantumCircuit/QuantumGate/QMeasure.h"
#include "Core/QuantumCircuit/QuantumGate/QOracle.h"
#include "Core/QuantumCircuit/VantorOptions.h"
#include "Core/QuantumMachine/QResult.h"
#include "Core/Utilities/ErrorReport.h"
#include "Core/Utilities/Utils.h"
