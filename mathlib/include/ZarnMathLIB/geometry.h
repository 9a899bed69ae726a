/* ZarnMathLIB exports: geometry family (primitive tests, view frustum, triangle and plane
 * queries).
 *
 * Conventions:
 * - Yes/no answers are int 1/0; searches return an index or -1. Collecting ("EX", "ret", array
 *   frustum) forms write the indices of all hits in ascending order to the caller's int array
 *   (sized for count entries) and their number to *hits.
 * - Counts of 0 or less give no hit; only the hit counts are written (0).
 * - Box membership is inclusive on both bounds. A box with min > max on an axis is empty: no
 *   point, ray, segment or sphere meets it.
 * - Frustum planes point inwards; a point exactly on a plane is outside.
 * - Lengths in the triangle queries are the library's fast lengths; normalising a zero vector
 *   leaves it zero, so degenerate triangles answer "no" instead of producing non-numbers. */
#ifndef ZARNMATHLIB_GEOMETRY_H
#define ZARNMATHLIB_GEOMETRY_H

#include "base.h"
#include "records.h"

ZARN_BEGIN_DECLS

/* Spheres: touching spheres (radius sum equal to the centre distance) do not collide. */
ZARN_API int ZARN_CALL SphereSphereCollision(SPHERE* a, SPHERE* b);
ZARN_API int ZARN_CALL SphereSpheresCollision(SPHERE* a, SPHERE* spheres, int count);
ZARN_API int ZARN_CALL SphereSpheresCollisionEX(SPHERE* a, SPHERE* spheres, int count,
                                                int* indices, int* hits);

/* Rays against spheres; dir must be of unit length, distances are in its units and negative when
 * the origin is inside the sphere or the sphere is behind it. The single form counts a tangent
 * ray as a hit and returns -1 when the line misses; the array forms ignore tangent rays.
 * RaySpheresIntersection answers for the first sphere in array order that the line crosses (not
 * the nearest) and writes its index; with none it returns -1 and leaves *index alone. */
ZARN_API float ZARN_CALL RaySphereIntersection(VECTOR* origin, VECTOR* dir, SPHERE* sphere);
ZARN_API float ZARN_CALL RaySpheresIntersection(VECTOR* origin, VECTOR* dir, SPHERE* spheres,
                                                int count, int* index);
ZARN_API float ZARN_CALL RaySpheresIntersectionEX(VECTOR* origin, VECTOR* dir, SPHERE* spheres,
                                                  int count, int* indices, float* distances,
                                                  int* hits);

/* Rays against boxes: *point gets the entry point (the origin when it starts inside); after a
 * miss its content is unspecified. RayBoxsIntersection returns the first box in array order. */
ZARN_API int ZARN_CALL RayBoxIntersection(BBOX* box, VECTOR* origin, VECTOR* dir, VECTOR* point);
ZARN_API int ZARN_CALL RayBoxsIntersection(BBOX* boxes, VECTOR* origin, VECTOR* dir,
                                           VECTOR* point, int count);

/* Box against sphere. mode 0: hollow box, hollow sphere; 1: hollow box, solid sphere; 2: solid
 * box, hollow sphere; 3: solid box, solid sphere; other modes never hit. */
ZARN_API int ZARN_CALL BoxSphereIntersection(BBOX* box, VECTOR* centre, float radius, int mode);
ZARN_API int ZARN_CALL BoxsSphereIntersection(BBOX* boxes, VECTOR* centre, float radius,
                                              int count, int mode);
ZARN_API int ZARN_CALL BoxSpheresIntersection(BBOX* box, VECTOR* centres, float* radii, int count,
                                              int mode);

/* Segment p1-p2 against boxes: a hit when the midpoint, p1 or p2 lies in the box, or the segment
 * crosses a face. An end point exactly on a face's plane is no crossing of that plane (but it
 * lies in the box when it lies on the face); a crossing point exactly on a face's border, edge
 * or corner counts as a hit. LineBoxsCollision leaves *index alone when nothing is touched. */
ZARN_API int ZARN_CALL LineBoxCollision(VECTOR* p1, VECTOR* p2, BBOX* box);
ZARN_API int ZARN_CALL LineBoxsCollision(VECTOR* p1, VECTOR* p2, BBOX* boxes, int count,
                                         int* index);
ZARN_API int ZARN_CALL LineBoxsCollisionEX(VECTOR* p1, VECTOR* p2, BBOX* boxes, int count,
                                           int* indices, int* hits);

/* View frustum: planes 0..5 = right, left, bottom, top, far, near of view x projection, each of
 * unit normal. A singular matrix gives non-finite planes, against which every test fails. */
ZARN_API void ZARN_CALL CalculateFrustum(FRUSTUM* frustum, MATRIX* view, MATRIX* projection);
ZARN_API int ZARN_CALL PointInFrustum(FRUSTUM* frustum, float x, float y, float z);
ZARN_API int ZARN_CALL SphereInFrustum(FRUSTUM* frustum, float x, float y, float z, float radius);
ZARN_API int ZARN_CALL SpheresInFrustum(FRUSTUM* frustum, SPHERE* spheres, int count, int* indices,
                                        int* hits);
ZARN_API int ZARN_CALL BoxInFrustum(FRUSTUM* frustum, float minX, float minY, float minZ,
                                    float maxX, float maxY, float maxZ);
ZARN_API int ZARN_CALL BoxInFrustumEX(FRUSTUM* frustum, BBOX* box);
ZARN_API int ZARN_CALL BoxsInFrustum(FRUSTUM* frustum, BBOX* boxes, int count, int* indices,
                                     int* hits);
ZARN_API int ZARN_CALL CubeInFrustum(FRUSTUM* frustum, float x, float y, float z, float half);

/* Point in box (inclusive). CheckPointInBOXS returns the lowest index of a containing box or -1.
 * CheckPointInBOXex tests against the axis-aligned box around the eight corners of box
 * transformed by m (with division by w; a corner whose |w| < 1e-10 keeps its position). */
ZARN_API int ZARN_CALL CheckPointInBOX(VECTOR* point, BBOX* box);
ZARN_API int ZARN_CALL CheckPointInBOXS(VECTOR* point, BBOX* boxes, int count);
ZARN_API int ZARN_CALL CheckPointInBOXSret(VECTOR* point, BBOX* boxes, int count, int* indices,
                                           int* hits);
ZARN_API int ZARN_CALL CheckPointInBOXex(VECTOR* point, BBOX* box, MATRIX* m);

/* Triangles abc and planes. */
/* out = (b - a) x (c - a), not normalised. */
ZARN_API void ZARN_CALL CalculateNormal(VECTOR* out, VECTOR* a, VECTOR* b, VECTOR* c);
/* 1 with *out = where the line origin + t*dir meets the plane of abc; 0 with *out = origin when
 * the line is parallel to it. */
ZARN_API int ZARN_CALL GetSPoint(VECTOR* out, VECTOR* a, VECTOR* b, VECTOR* c, VECTOR* origin,
                                 VECTOR* dir);
/* p, assumed in the plane of abc, lies in the triangle (its border included). */
ZARN_API int ZARN_CALL TriangleMatch(VECTOR* a, VECTOR* b, VECTOR* c, VECTOR* p);
/* The line through p along p - q, accepted ahead when (s - p) . normalise(q) > 0. *out is
 * written only on a hit, as in DirTriCollision. */
ZARN_API int ZARN_CALL RayTriCollision(VECTOR* out, VECTOR* a, VECTOR* b, VECTOR* c, VECTOR* p,
                                       VECTOR* q);
/* 1 with *out = the hit point when the ray from origin along dir hits the triangle, else 0. */
ZARN_API int ZARN_CALL DirTriCollision(VECTOR* out, VECTOR* a, VECTOR* b, VECTOR* c,
                                       VECTOR* origin, VECTOR* dir);
/* Ray parameter of the meeting point (negative when the plane is behind), -1 when parallel. */
ZARN_API float ZARN_CALL IntersectRayPlane(VECTOR* rOrigin, VECTOR* rDir, VECTOR* pOrigin,
                                           VECTOR* pNormal);
/* Distance along the unit rDir to the first crossing of the sphere, -1 when the line misses. */
ZARN_API float ZARN_CALL IntersectRaySphere(VECTOR* rOrigin, VECTOR* rDir, VECTOR* centre,
                                            float radius);
/* Angle-sum test: the angles around p sum to a full turn within 0.005. */
ZARN_API int ZARN_CALL CheckPointInTriangle(VECTOR* p, VECTOR* a, VECTOR* b, VECTOR* c);
/* The point of segment ab closest to p. */
ZARN_API void ZARN_CALL ClosestPointOnLine(VECTOR* out, VECTOR* a, VECTOR* b, VECTOR* p);
/* Closest point on the triangle's edges (not its face). */
ZARN_API void ZARN_CALL ClosestPointOnPolygon(VECTOR* out, VECTOR* a, VECTOR* b, VECTOR* c,
                                              VECTOR* p);
/* 1 when |p - centre| <= radius, else 0. */
ZARN_API int ZARN_CALL CheckPointInSphere(VECTOR* p, VECTOR* centre, float radius);
/* The unit surface normal of the ellipsoid (centre, radii) at point. */
ZARN_API void ZARN_CALL TangentPlaneNormalOfEllipsoid(VECTOR* out, VECTOR* point, VECTOR* centre,
                                                      VECTOR* radii);
/* 1 in front of the plane by more than 0.001 along the normal, -1 behind by more, 0 on it. */
ZARN_API int ZARN_CALL ClassifyPoint(float px, float py, float pz, float ox, float oy, float oz,
                                     float nx, float ny, float nz);

/* POLYGON records: normals are (P1 - P0) x (P2 - P0), not normalised. buildFromPOLY and
 * buildFromPOLY2 write 3 * count vertices. */
ZARN_API void ZARN_CALL GetPolyNormal(VECTOR* out, POLYGON* polygon);
ZARN_API void ZARN_CALL SetPolyNormal(POLYGON* polygons, int count);
ZARN_API void ZARN_CALL buildFromPOLY(POLYGON* polygons, ZARN_VERTEX* out, int count);
ZARN_API void ZARN_CALL buildFromPOLY2(POLYGON* polygons, ZARN_VERTEX2* out, int count);

ZARN_END_DECLS

#endif
