/*
 * Does component-wise arithmetic, writing through out and returning it so that calls can nest. out
 * may be one of the inputs, because all three results are computed before the first is stored.
 */
#pragma once

// The small 3-D vector helpers the graphs use.

struct kmVec3 {
    float x, y, z;
};

inline kmVec3* kmVec3Fill(kmVec3* out, float x, float y, float z)
{
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

inline kmVec3* kmVec3Add(kmVec3* out, const kmVec3* a, const kmVec3* b)
{
    return kmVec3Fill(out, a->x + b->x, a->y + b->y, a->z + b->z);
}

inline kmVec3* kmVec3Subtract(kmVec3* out, const kmVec3* a, const kmVec3* b)
{
    return kmVec3Fill(out, a->x - b->x, a->y - b->y, a->z - b->z);
}

inline kmVec3* kmVec3Scale(kmVec3* out, const kmVec3* in, float s)
{
    return kmVec3Fill(out, in->x * s, in->y * s, in->z * s);
}
