// The parts of ECharts only the calendar heatmap draws with. Loaded by that
// view alone, on top of the shared set in ./echarts.

import { HeatmapChart } from 'echarts/charts';
import { CalendarComponent, VisualMapPiecewiseComponent } from 'echarts/components';
import { use } from 'echarts/core';

use([HeatmapChart, CalendarComponent, VisualMapPiecewiseComponent]);
