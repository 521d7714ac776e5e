// The work-hours report's answer (GET /api/ext/work_hours/) and its texts.

export interface CategoryTime {
  name: string;
  color: string;
  seconds: number;
}

export interface WorkDay {
  date: string;
  weekday: string;
  first_start: string | null;
  last_end: string | null;
  working_seconds: number;
  pause_seconds: number;
  pauses: number;
  categories: CategoryTime[];
}

export interface WorkHoursReport {
  start: string;
  end: string;
  days: WorkDay[];
  totals: {
    working_seconds: number;
    pause_seconds: number;
    pauses: number;
    days_worked: number;
    categories: CategoryTime[];
  };
}

/** A duration as a timesheet writes it: 7:05 (hours and minutes, rounded down). */
export function hoursMinutes(seconds: number): string {
  const minutes = Math.floor(Math.max(0, seconds) / 60);
  return `${Math.floor(minutes / 60)}:${String(minutes % 60).padStart(2, '0')}`;
}
