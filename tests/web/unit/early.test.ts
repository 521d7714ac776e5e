// The requests sent as the page starts: what each view asks for first, and
// answers taken once, never sent twice, and no longer given out once closed.
import { closeEarly, sendEarly, takeEarly } from '../../../web/src/early/answers';
import { type PlanInput, firstRequests } from '../../../web/src/early/plan';
import { parseDate } from '../../../web/src/lib/tokyo';

const day = parseDate('2024-05-01')!;
const input = (patch: Partial<PlanInput> = {}): PlanInput => ({ date: day, span: 'day', until: day, weekStart: 0, policy: 1, pId: 3, ...patch });
const decoded = (urls: string[]) => urls.map((u) => decodeURIComponent(u.replace(/\+/g, ' ')));

describe('first requests of a view', () => {
  test('the dashboard: the day and the day before, its categories and first page of records', () => {
    expect(decoded(firstRequests('/dashboard', input()))).toEqual([
      '/api/Activity/working_time_chart/?start=2024-05-01 00:00:00.000000&end=2024-05-01 23:59:59.999999&show_policy=1&p_id=3',
      '/api/Activity/total_event_time_by_hour/?start=2024-05-01 00:00:00.000000&end=2024-05-01 23:59:59.999999',
      '/api/Activity/working_time_chart/?start=2024-04-30 00:00:00.000000&end=2024-04-30 23:59:59.999999&show_policy=1',
      '/api/Activity/total_event_time_by_hour/?start=2024-04-30 00:00:00.000000&end=2024-04-30 23:59:59.999999',
      '/api/Activity/merged_event/?start=2024-05-01 00:00:00.000000&end=2024-05-01 23:59:59.999999&show_policy=1&merged_item=title&sorted_by=duration',
      '/api/Activity/sort_out_by_categories/?start=2024-05-01 00:00:00.000000&end=2024-05-01 23:59:59.999999&show_policy=1&p_id=3&summarize=true',
      '/api/Activity/categorized_event/?start=2024-05-01 00:00:00.000000&end=2024-05-01 23:59:59.999999&show_policy=1&p_id=3&pagination=true&page=1&page_size=20',
    ]);
  });

  test.each([
    // route, input, paths asked for
    [
      '/dashboard',
      { pId: null },
      ['working_time_chart', 'total_event_time_by_hour', 'working_time_chart', 'total_event_time_by_hour', 'merged_event', 'paginated_event'],
    ],
    ['/month_graphs', {}, ['total_event_time_for_periodical', 'total_event_time_for_periodical', 'periodical_categories', 'merged_event']],
    ['/month_graphs', { pId: null }, ['total_event_time_for_periodical', 'total_event_time_for_periodical', 'merged_event']],
    ['/bar_graphs', { span: 'month' as const }, ['sort_out_by_categories', 'sort_out_by_categories']],
    ['/bar_graphs', { pId: null }, []],
    ['/editor', {}, []],
  ])('%s with %o asks for %o', (route, patch, paths) => {
    expect(firstRequests(route, input(patch)).map((u) => u.split('?')[0].split('/').slice(-2)[0])).toEqual(paths);
  });

  test('a month graph compares with the month before; a range of bars with the days before it, weeks as the user counts them', () => {
    const month = decoded(firstRequests('/month_graphs', input()));
    expect(month[0]).toContain('kind_of_period=month&kind_of_value=duration&start=2024-05-01 00:00:00.000000&end=2024-05-31 23:59:59.999999');
    expect(month[1]).toContain('start=2024-04-01 00:00:00.000000&end=2024-04-30 23:59:59.999999');
    const range = decoded(firstRequests('/bar_graphs', input({ span: 'range', until: parseDate('2024-05-03')! })));
    expect(range[1]).toContain('start=2024-04-28 00:00:00.000000&end=2024-04-30 23:59:59.999999');
    // 2024-05-01 is a Wednesday: from Monday the week before starts on 22 April, from Sunday on the 21st
    expect(decoded(firstRequests('/bar_graphs', input({ span: 'week', weekStart: 1 })))[1]).toContain('start=2024-04-22 ');
    expect(decoded(firstRequests('/bar_graphs', input({ span: 'week', weekStart: 0 })))[1]).toContain('start=2024-04-21 ');
  });
});

describe('early answers', () => {
  afterEach(() => vi.unstubAllGlobals());

  test('are sent once, taken once, and given out no more once closed', async () => {
    const sent: string[] = [];
    vi.stubGlobal('fetch', (url: string, init: RequestInit) => {
      sent.push(`${init.method} ${url}`);
      return Promise.resolve(new Response(`"${url}"`));
    });
    const a = sendEarly('/api/a/');
    expect(a).not.toBeNull();
    expect(sendEarly('/api/a/')).toBeNull();
    expect(sendEarly('/api/b/')).not.toBeNull();
    expect(await (await takeEarly('/api/a/'))!.json()).toBe('/api/a/');
    expect(takeEarly('/api/a/')).toBeUndefined();
    // taken, but never asked for again early: the page asks for itself
    expect(sendEarly('/api/a/')).toBeNull();
    expect(sent).toEqual(['GET /api/a/', 'GET /api/b/']);
    expect(closeEarly()).toEqual(['/api/b/']);
    expect(takeEarly('/api/b/')).toBeUndefined();
    expect(sendEarly('/api/c/')).toBeNull();
    expect(sent.length).toBe(2);
  });

  test('a failed early request is met by the one who takes it, not left unhandled', async () => {
    vi.resetModules();
    const fresh = await import('../../../web/src/early/answers');
    vi.stubGlobal('fetch', () => Promise.reject(new TypeError('refused')));
    fresh.sendEarly('/api/x/');
    await expect(fresh.takeEarly('/api/x/')).rejects.toThrow('refused');
  });
});
