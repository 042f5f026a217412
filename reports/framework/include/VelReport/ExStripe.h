#pragma once
// Thrown to the chart window when a chart call fails while a band renders
// itself; it carries nothing, and what was written before stays in the chart.
class ExStripe {};
