// The physics group of built-ins (worlds, fixtures, joints, forces, particles).
#pragma once

void InitPhysicsFunctions();
