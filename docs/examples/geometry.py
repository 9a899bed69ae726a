"""The questions a renderer asks: does a ray hit a triangle, and where; is a sphere inside the
view frustum made from the view and projection matrices.

    geometry.py
"""
import sys

import zarnmath as zm

zm.InitMathLIB()
hit = zm.VECTOR()
if zm.DirTriCollision(hit, zm.VECTOR(-1, 0, 5), zm.VECTOR(1, 0, 5), zm.VECTOR(0, 2, 5),
                      zm.VECTOR(0, 0.5, 0), zm.VECTOR(0, 0, 1)):
    print(f"the ray hits at ({hit.x:.1f}, {hit.y:.1f}, {hit.z:.1f})")

# A camera at the origin looking along +z, 90 degrees wide: the package's view helpers build the
# matrices as the engine does and CalculateFrustum takes the planes from them.
frustum = zm.frustum(zm.look_at((0, 0, 0), (0, 0, 1), (0, 1, 0)), zm.perspective(1.5708, 1.0, 1.0, 100.0))
ahead = zm.SphereInFrustum(frustum, 0, 0, 50, 1)
behind = zm.SphereInFrustum(frustum, 0, 0, -50, 1)
print(f"sphere ahead: {'in view' if ahead else 'culled'}, behind: {'in view' if behind else 'culled'}")
zm.FreeMathLIB()
sys.exit(0 if abs(hit.z - 5) < 1e-4 and ahead and not behind else 1)
