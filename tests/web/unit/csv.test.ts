// The pre-scan that measures an activity CSV file before it is uploaded.
import { CsvScanError, parseCsv, scanActivityCsv } from '../../../web/src/lib/csv';

const row = (start: string, title = 'main.cpp') => `${start},60,3.5,4.0,10,2,Code,${title}\r\n`;

describe('parseCsv', () => {
  test('quoted fields keep commas, doubled quotes and line breaks', () => {
    const rows = parseCsv('a,"b,c","say ""hi""","two\r\nlines"\r\nx,y\r\n');
    expect(rows.map((r) => r.fields)).toEqual([
      ['a', 'b,c', 'say "hi"', 'two\r\nlines'],
      ['x', 'y'],
    ]);
    expect(rows[1].line).toBe(3);
  });

  test('a byte-order mark and a missing final line end are accepted', () => {
    expect(parseCsv('\ufeffa,b').map((r) => r.fields)).toEqual([['a', 'b']]);
  });
});

describe('scanActivityCsv', () => {
  test('window rows: earliest and latest start and the count, in any row order', () => {
    const text = row('2024-05-01 10:00:00.000000+0900') + row('2024-05-01 00:30:00.250000+0000', '"quoted, title"') + row('2024-05-01 08:00:00.5+09:00');
    const scan = scanActivityCsv(text, 'activity');
    expect(scan.dataCount).toBe(3);
    expect(scan.startTime).toBe(Date.UTC(2024, 3, 30, 23, 0, 0, 500));
    expect(scan.endTime).toBe(Date.UTC(2024, 4, 1, 1, 0, 0));
  });

  test('audio rows need start, end, duration, application and title', () => {
    const text = '2024-05-01 10:00:00.000000+0900,2024-05-01 10:30:00.000000+0900,1800,Zoom,Meeting\r\n';
    expect(scanActivityCsv(text, 'audio').dataCount).toBe(1);
  });

  test('an empty title field is a valid row (the file writer leaves it empty)', () => {
    expect(scanActivityCsv('2024-05-01 10:00:00.0+0900,5,0,0,0,0,Finder,\r\n', 'activity').dataCount).toBe(1);
  });

  const bad: [string, string, string, RegExp][] = [
    ['a header line', 'start,duration,dx,dy,strokes,scrolls,app,title\r\n', 'activity', /1行目: 開始時刻/],
    ['a short row', row('2024-05-01 10:00:00.0+0900') + '2024-05-01 11:00:00.0+0900,60,Code\r\n', 'activity', /2行目: 項目が8個必要/],
    ['an empty line inside', row('2024-05-01 10:00:00.0+0900') + '\r\n' + row('2024-05-01 11:00:00.0+0900'), 'activity', /2行目: 空の行/],
    ['a start without offset', row('2024-05-01 10:00:00.0'), 'activity', /1行目: 開始時刻/],
    ['a fractional duration', '2024-05-01 10:00:00.0+0900,1.5,0,0,0,0,a,b\r\n', 'activity', /継続時間/],
    ['an audio file read as window rows', '2024-05-01 10:00:00.0+0900,2024-05-01 10:30:00.0+0900,1800,Zoom,Meeting\r\n', 'activity', /項目が8個必要/],
    ['an empty file', '', 'activity', /記録がありません/],
  ];
  test.each(bad)('refuses %s and names the line', (_name, text, kind, message) => {
    expect(() => scanActivityCsv(text, kind as 'activity')).toThrow(CsvScanError);
    expect(() => scanActivityCsv(text, kind as 'activity')).toThrow(message);
  });
});
