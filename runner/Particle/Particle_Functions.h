// The particle built-ins: registration in the system's order.
#pragma once

void InitParticleFunctions();
