#pragma once

// One equaliser band as the unit reports it. The graphs' bound values write
// straight into these fields, hence the plain public record.
struct FilterBand {
    double q = 0.0;         // Q of a bell band
    double slope = 0.0;     // slope of a shelf band
    double gain = 0.0;      // dB
    double frequency = 0.0; // centre or corner, Hz
    int type = 0;           // 0 bell, 1 low shelf, 2 high shelf
    int status = 0;         // Howl Guard filter status; the design ignores it
};
